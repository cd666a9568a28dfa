#!/usr/bin/env bash
# What goes wrong when signing a release, and what is left behind:
# - tools/release.sh refuses a certificate that would not give valid signatures today
#   (expired, not yet valid, not for code signing, not RSA), a key it cannot reach or
#   that is not the certificate's, a wrong PIN, an absent token and a time-stamping
#   server that does not answer, in one line, before it builds anything, leaving its
#   output folder as it was;
# - packaging/package.sh with a time-stamp server that fails on the first, the
#   uninstaller's or the installer's (last) request fails, names the file, and leaves no
#   file in its output folder and none in its temporary folder;
# - packaging/sign.sh interrupted while it waits for a time stamp (an interrupt to its
#   process group, a SIGTERM to it alone) ends at once and leaves no file holding the
#   key's password, and the program unsigned.
#   signing-failures.sh VERSION SAVER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../shell/test-lib.sh"
[ $# -eq 2 ] || usage "signing-failures.sh VERSION SAVER"
version=$1 saver=$(realpath "$2")
make_work_dir
source "$here/signing-fixtures.sh"
cd "$work" || die "no work folder"
unset ZINTRA_SIGNATURES ZINTRA_SIGNATURES_FROM ZINTRA_TIMESTAMP_URL ZINTRA_SIGN_PKCS11_MODULE ZINTRA_SIGN_PASS

make_test_ca
password=zintra-key-password-4711
certify signer "$signer_subject" codeSigning -- -newkey rsa:2048 -passout "pass:$password"
rsa=(-newkey rsa:2048 -nodes)
certify expired "Zintra expired" codeSigning -30 -1 -- "${rsa[@]}"
certify early "Zintra early" codeSigning 1 30 -- "${rsa[@]}"
certify no-usage "Zintra no usage" "" -- "${rsa[@]}"
certify server "Zintra server" serverAuth -- "${rsa[@]}"
certify ecc "Zintra ecc" codeSigning -- -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes
certify held "Zintra held" codeSigning -- "${rsa[@]}"
make_token zintra-failures 4711 held:01
held_uri="pkcs11:token=zintra-failures;object=held;type=private"

# release.sh: CASE|WORDS|VARIABLE=VALUE... ; each refused in one line before any build.
mkdir -p dist-kept
echo "an earlier release" >dist-kept/SHA256SUMS
refusals=(
  "expired|expired.pem expired on|ZINTRA_SIGN_CERT=expired.pem ZINTRA_SIGN_KEY=expired.key"
  "not yet valid|early.pem is not valid before|ZINTRA_SIGN_CERT=early.pem ZINTRA_SIGN_KEY=early.key"
  "no extended key usage|no-usage.pem is not for code signing|ZINTRA_SIGN_CERT=no-usage.pem ZINTRA_SIGN_KEY=no-usage.key"
  "server certificate|server.pem is not for code signing|ZINTRA_SIGN_CERT=server.pem ZINTRA_SIGN_KEY=server.key"
  "ECC key|accepts only RSA|ZINTRA_SIGN_CERT=ecc.pem ZINTRA_SIGN_KEY=ecc.key"
  "no certificate file|cannot read the certificate|ZINTRA_SIGN_CERT=missing.pem ZINTRA_SIGN_KEY=signer.key"
  "no key file|cannot read the key file|ZINTRA_SIGN_CERT=signer.pem ZINTRA_SIGN_KEY=missing.key"
  "URI without module|names no module|ZINTRA_SIGN_CERT=signer.pem ZINTRA_SIGN_KEY=pkcs11:token=zintra;object=signer"
  "key without certificate|ZINTRA_SIGN_CERT is not|ZINTRA_SIGN_KEY=signer.key"
  "wrong PIN|the token refused the PIN|ZINTRA_SIGN_CERT=held.pem ZINTRA_SIGN_KEY=$held_uri ZINTRA_SIGN_PKCS11_MODULE=$pkcs11_module ZINTRA_SIGN_PASS=1111"
  "no such token|no token matches|ZINTRA_SIGN_CERT=held.pem ZINTRA_SIGN_KEY=${held_uri/zintra-failures/absent} ZINTRA_SIGN_PKCS11_MODULE=$pkcs11_module ZINTRA_SIGN_PASS=4711"
  "key not the certificate's|the key is not the certificate's|ZINTRA_SIGN_CERT=held.pem ZINTRA_SIGN_KEY=server.key"
  "time-stamp server unreachable|gave no time stamp|ZINTRA_SIGN_CERT=held.pem ZINTRA_SIGN_KEY=held.key ZINTRA_TIMESTAMP_URL=http://127.0.0.1:9/"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r what words settings <<<"$refusal"
  read -r -a assignments <<<"$settings"
  env -u ZINTRA_SIGN_CERT -u ZINTRA_SIGN_KEY "${assignments[@]}" bash "$root/tools/release.sh" "$work/dist-kept" \
    >refusal.out 2>refusal.err </dev/null
  status=$?
  [ "$status" -eq 1 ] || fail "release.sh, $what: exit status $status, not 1"
  [ "$(wc -l <refusal.err)" -eq 1 ] && [ ! -s refusal.out ] ||
    fail "release.sh, $what: not one line: $(cat refusal.out refusal.err)"
  grep -qF -- "$words" refusal.err || fail "release.sh, $what: no '$words' in: $(cat refusal.err)"
  [ "$(ls dist-kept)" = SHA256SUMS ] && grep -q "an earlier release" dist-kept/SHA256SUMS ||
    fail "release.sh, $what: the output folder changed"
done

export ZINTRA_SIGN_CERT=$work/signer.pem ZINTRA_SIGN_KEY=$work/signer.key ZINTRA_SIGN_PASS=$password
export ZINTRA_SIGN_CAFILE=$work/ca.pem ZINTRA_TIMESTAMP_CAFILE=$work/ca.pem

# package.sh, time-stamped throughout, to count the server's requests.
start_timestamp_server
mkdir -p tmp
TMPDIR=$work/tmp ZINTRA_TIMESTAMP_URL=$timestamp_url bash "$root/packaging/package.sh" "$version" "$saver" good \
  >good.log 2>&1 || { cat good.log stamps.log; die "package.sh could not sign a release"; }
expect_signed "good/zintra-$version-setup.exe"
stamps=$(timestamp_requests)
[ "$stamps" -ge 4 ] || die "package.sh asked for $stamps time stamps: fewer than its programs"

# Then with the server failing from the first, the uninstaller's and the installer's.
for case in "1 zintra.scr" "$((stamps - 1)) uninstall.exe" "$stamps setup.exe"; do
  read -r from name <<<"$case"
  start_timestamp_server --fail-from "$from"
  out=failed-$from
  if TMPDIR=$work/tmp ZINTRA_TIMESTAMP_URL=$timestamp_url bash "$root/packaging/package.sh" "$version" "$saver" "$out" \
    >"$out.log" 2>&1; then
    fail "package.sh succeeded with time stamps failing from request $from"
    continue
  fi
  grep -q "sign: $name could not be signed: the time-stamping server .* gave no time stamp" "$out.log" ||
    { tail -n 5 "$out.log"; fail "time stamps failing from request $from: no word on $name"; }
  [ -z "$(find "$out" -type f)" ] || fail "time stamps failing from request $from: left $(ls "$out") in the output"
  [ -z "$(ls -A tmp)" ] || fail "time stamps failing from request $from: left $(ls -A tmp) in the temporary folder"
done

# sign.sh interrupted while the server keeps it waiting for a time stamp. It starts as
# from a terminal: a session of its own, and SIGINT not ignored as it is for a script's
# background jobs.
start_timestamp_server --hang-from 1
running() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]; }
for how in "INT group" "TERM script"; do
  read -r signal whom <<<"$how"
  cp "$saver" interrupted.scr
  rm -rf tmp-signing
  mkdir tmp-signing
  TMPDIR=$work/tmp-signing ZINTRA_TIMESTAMP_URL=$timestamp_url \
    setsid env --default-signal=INT bash "$root/packaging/sign.sh" sign zintra.scr interrupted.scr >interrupted.log 2>&1 &
  signing=$!
  for _ in $(seq 200); do
    [ "$(timestamp_requests)" -gt 0 ] && grep -rqF -- "$password" tmp-signing && break
    sleep 0.05
  done
  grep -rqF -- "$password" tmp-signing || fail "$signal: sign.sh kept no password file while signing: is this check still waiting?"
  target=$signing
  [ "$whom" = group ] && target=-$signing
  kill -"$signal" -- "$target"
  for _ in $(seq 100); do running "$signing" || break; sleep 0.05; done
  if running "$signing"; then
    fail "$signal to the $whom: sign.sh still runs a few seconds on"
    kill -KILL -- "-$signing"
  fi
  wait "$signing"
  status=$?
  [ "$status" -ne 0 ] || fail "$signal to the $whom: sign.sh ended with status 0"
  [ -z "$(ls -A tmp-signing)" ] || fail "$signal to the $whom: left $(ls -A tmp-signing) in the temporary folder"
  cmp -s "$saver" interrupted.scr || fail "$signal to the $whom: the program was changed"
  for _ in $(seq 40); do pgrep -s "$signing" >/dev/null || break; sleep 0.05; done
  pgrep -s "$signing" >/dev/null && fail "$signal to the $whom: osslsigncode still runs"
  rm -f stamps-port.requests
done
finish "${#refusals[@]} refusals before the build; time stamps failing part way and interrupts leave nothing behind"
