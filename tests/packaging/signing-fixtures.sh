# Sourced by the signing tests (after test-lib.sh, in $work): a throwaway CA, certificates
# from it, a SoftHSM token holding keys, and a local time-stamping server.
#
#   make_test_ca                          # ca.pem, ca.key: "Zintra test CA"
#   certify NAME SUBJECT USAGE [DAYS_FROM DAYS_TO] -- REQ_ARGS...
#       # NAME.pem (from the CA), NAME.key and NAME.p8; USAGE is the extended key usage
#       # ("" for none); the validity runs from DAYS_FROM to DAYS_TO days from today
#       # (default -1 to 2)
#   make_token LABEL PIN NAME:ID...       # a token of this test's own with each NAME.p8
#                                         # as the key NAME; exports SOFTHSM2_CONF
#   start_timestamp_server [OPTIONS]      # time stamps from "Zintra test time stamps";
#                                         # sets timestamp_url and timestamp_server (ended
#                                         # at exit); OPTIONS go to timestamp_server.py
#   expect_signed FILE                    # signed by $signer_subject, time-stamped by the
#                                         # server, both verified against the CA
#   check_every_program SETUP             # expect_signed for every program 7-Zip unpacks
#                                         # from the installer and from its uninstaller
signing_fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pkcs11_module=${ZINTRA_TEST_PKCS11_MODULE:-/usr/lib/softhsm/libsofthsm2.so}

make_test_ca() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Zintra test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null ||
    die "openssl made no CA"
  mkdir -p ca-issued
  : >ca-index.txt
  printf '[ ca ]\ndefault_ca = test\n[ test ]\ndatabase = %s/ca-index.txt\nnew_certs_dir = %s/ca-issued\n' \
    "$PWD" "$PWD" >ca.cnf
  printf 'certificate = %s/ca.pem\nprivate_key = %s/ca.key\nrand_serial = yes\ndefault_md = sha256\n' \
    "$PWD" "$PWD" >>ca.cnf
  printf 'policy = any\nunique_subject = no\ncopy_extensions = none\n[ any ]\ncommonName = supplied\n' >>ca.cnf
}

certify() {
  local name=$1 subject=$2 usage=$3 from=-1 to=2
  shift 3
  if [ "${1:-}" != -- ]; then
    from=$1 to=$2
    shift 2
  fi
  [ "${1:-}" = -- ] && shift
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n' >"$name.ext"
  [ -z "$usage" ] || printf 'extendedKeyUsage=%s\n' "$usage" >>"$name.ext"
  openssl req -new "$@" -keyout "$name.key" -out "$name.csr" -subj "/CN=$subject" 2>/dev/null &&
    openssl ca -batch -config ca.cnf -notext -extfile "$name.ext" -in "$name.csr" -out "$name.pem" \
      -startdate "$(date -u -d "$from days" +%Y%m%d%H%M%SZ)" -enddate "$(date -u -d "$to days" +%Y%m%d%H%M%SZ)" \
      >"$name.ca.log" 2>&1 || { cat "$name.ca.log" >&2; die "openssl made no certificate $name"; }
  if grep -q ENCRYPTED "$name.key"; then return 0; fi
  openssl pkcs8 -topk8 -nocrypt -in "$name.key" -out "$name.p8" || die "no PKCS#8 key for $name"
}

make_token() {
  local label=$1 pin=$2 entry
  shift 2
  [ -f "$pkcs11_module" ] || die "no SoftHSM module at $pkcs11_module (Debian package softhsm2)"
  mkdir -p tokens
  printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$PWD" >softhsm2.conf
  export SOFTHSM2_CONF=$PWD/softhsm2.conf
  softhsm2-util --init-token --free --label "$label" --pin "$pin" --so-pin 99999 >token.log 2>&1 ||
    { cat token.log; die "SoftHSM made no token"; }
  for entry in "$@"; do
    softhsm2-util --import "${entry%%:*}.p8" --token "$label" --label "${entry%%:*}" --id "${entry#*:}" \
      --pin "$pin" >>token.log 2>&1 || { cat token.log; die "SoftHSM took no key ${entry%%:*}"; }
  done
}

timestamp_server=""
start_timestamp_server() {
  if [ ! -f stamper.pem ]; then
    certify stamper "Zintra test time stamps" critical,timeStamping -- -newkey rsa:2048 -nodes
    echo 01 >stamp-serial
    cat >stamps.cnf <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $PWD/stamp-serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
  fi
  if [ -n "$timestamp_server" ]; then
    kill "$timestamp_server" 2>/dev/null
    wait "$timestamp_server" 2>/dev/null
  else
    stop_at_exit timestamp_server
  fi
  rm -f stamps-port stamps-port.requests
  python3 "$signing_fixtures/timestamp_server.py" stamps.cnf stamper.key stamper.pem stamps-port "$@" \
    </dev/null >stamps.log 2>&1 &
  timestamp_server=$!
  for _ in $(seq 100); do [ -f stamps-port ] && break; sleep 0.05; done
  [ -f stamps-port ] || die "the time-stamping server did not start: $(cat stamps.log)"
  timestamp_url=http://127.0.0.1:$(cat stamps-port)/
}

# How many time stamps the server was asked for since it started.
timestamp_requests() { [ -f stamps-port.requests ] && wc -l <stamps-port.requests || echo 0; }

signer_subject="Zintra test signer"
expect_signed() {
  local file=$1 log=$work/verify.log
  osslsigncode verify -CAfile "$work/ca.pem" -TSA-CAfile "$work/ca.pem" -in "$file" >"$log" 2>&1 ||
    { cat "$log"; die "$file does not verify"; }
  grep -q "Subject: /CN=$signer_subject" "$log" || { cat "$log"; die "$file is not signed by $signer_subject"; }
  grep -q 'Timestamp Server Signature verification: ok' "$log" || { cat "$log"; die "$file carries no time stamp"; }
  echo "signed and time-stamped: $(basename "$file")"
}

# The plug-ins the installer and the uninstaller load from the temporary folder, the
# saver, the uninstaller and the plug-ins inside that.
check_every_program() {
  local setup=$1 programs=0 archive into program
  rm -rf unpacked-setup unpacked-uninstaller
  for archive in "$setup" unpacked-setup/uninstall.exe; do
    into=unpacked-setup
    [ "$archive" = "$setup" ] || into=unpacked-uninstaller
    [ -f "$archive" ] || { fail "7-Zip found no uninstaller in the installer"; break; }
    7zz x -y -o"$into" "$archive" >"$into.log" 2>&1 || { cat "$into.log"; fail "7-Zip cannot unpack $archive"; }
    while IFS= read -r -d '' program; do
      [ "$(head -c 2 "$program")" = MZ ] || continue
      expect_signed "$program"
      programs=$((programs + 1))
    done < <(find "$into" -type f -print0 | sort -z)
  done
  for plugin in System.dll UserInfo.dll; do
    [ -f "unpacked-setup/\$PLUGINSDIR/$plugin" ] && [ -f "unpacked-uninstaller/\$PLUGINSDIR/$plugin" ] ||
      fail "the installer or the uninstaller carries no $plugin: is this check still unpacking them?"
  done
  echo "every one of the $programs programs inside the installer and its uninstaller is signed"
}
