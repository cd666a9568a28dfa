#!/usr/bin/env bash
# Authenticode for the release's Windows programs, with osslsigncode:
#   sign.sh sign NAME FILE   signs FILE in place and verifies the signature; NAME
#                            (zintra.scr, uninstall.exe, setup.exe) names it among the
#                            release's signatures
#   sign.sh verify FILE      verifies FILE's signature
#   sign.sh check            checks, before anything is built, that the certificate is
#                            one to sign with (readable, RSA, valid today, for code
#                            signing), that the key can be reached, and signs a trial
#                            script through it (PIN, token, time-stamping server); one
#                            line and status 1 when something fails
# From the environment:
#   ZINTRA_SIGN_CERT         the code-signing certificate (PEM or DER, the chain after it
#                            if the signature should carry one); required for signing
#   ZINTRA_SIGN_KEY          its private key: a key file, or a PKCS#11 URI
#                            (pkcs11:token=...;object=...) naming the key in a hardware
#                            token or cloud HSM, where code-signing keys live; required
#                            for signing
#   ZINTRA_SIGN_PKCS11_MODULE the token's PKCS#11 module (its .so); required with a URI
#   ZINTRA_SIGN_PASS         the key file's password, or the token's PIN, if it has one
#   ZINTRA_TIMESTAMP_URL     an RFC 3161 time-stamping server: without one the signature
#                            is valid only while the certificate is
#   ZINTRA_SIGN_CAFILE       the CA certificates a signature is verified against
#                            (default: the system's)
#   ZINTRA_TIMESTAMP_CAFILE  the same for the time stamp's signer (default: the system's)
# and, for tools/release.sh's check that a second build is the same program:
#   ZINTRA_SIGNATURES        a folder where each new signature is kept as NAME.sig
#   ZINTRA_SIGNATURES_FROM   a folder of NAME.sig: attach that signature instead of
#                            signing, which fails unless FILE is the program it signed
set -euo pipefail

# Temporary files that may hold a secret (the PIN or the key's password) or a half-signed
# program go on every exit, an interrupt included; an interrupt also ends osslsigncode.
scratch=()
signer=""
clean_up() {
  [ -n "$signer" ] && kill "$signer" 2>/dev/null
  [ ${#scratch[@]} -eq 0 ] || rm -f "${scratch[@]}"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs osslsigncode with its output in LOG. In the background, so that a signal reaches
# this script's traps at once rather than after a time-stamp server that does not answer.
run_osslsigncode() {
  local log=$1
  shift
  osslsigncode "$@" >"$log" 2>&1 &
  signer=$!
  local status=0
  wait "$signer" || status=$?
  signer=""
  return "$status"
}

verify() {
  local file=$1 name=${2:-$(basename "$1")} log
  log=$(mktemp)
  scratch+=("$log")
  local args=(verify -in "$file")
  [ -n "${ZINTRA_SIGN_CAFILE:-}" ] && args+=(-CAfile "$ZINTRA_SIGN_CAFILE")
  [ -n "${ZINTRA_TIMESTAMP_CAFILE:-}" ] && args+=(-TSA-CAfile "$ZINTRA_TIMESTAMP_CAFILE")
  if ! run_osslsigncode "$log" "${args[@]}"; then
    cat "$log" >&2
    echo "sign: the signature of $name does not verify" >&2
    return 1
  fi
  echo "sign: $name: signature verified"
}

# The certificate file's first certificate (PEM or DER) as openssl prints FIELDS of it.
certificate_field() {
  openssl x509 -in "$ZINTRA_SIGN_CERT" -noout "$@" 2>/dev/null ||
    openssl x509 -inform DER -in "$ZINTRA_SIGN_CERT" -noout "$@" 2>/dev/null
}

# Refuses, in one line each, a certificate that would give signatures Windows rejects:
# one it cannot read, an ECC key (Smart App Control accepts only RSA code signatures),
# dates that do not include today, or no code-signing extended key usage.
check_certificate() {
  local cert=${ZINTRA_SIGN_CERT:-} text type start end now
  [ -n "$cert" ] || { echo "sign: ZINTRA_SIGN_CERT names no certificate" >&2; return 1; }
  [ -r "$cert" ] || { echo "sign: cannot read the certificate $cert" >&2; return 1; }
  text=$(certificate_field -text) || { echo "sign: $cert is no certificate openssl can read" >&2; return 1; }
  type=$(sed -n 's/^ *Public Key Algorithm: *//p' <<<"$text" | head -n 1)
  if [ "$type" != rsaEncryption ]; then
    echo "sign: the certificate $cert has a ${type:-unknown} key; Windows' Smart App Control accepts only RSA code signatures: use an RSA code-signing certificate" >&2
    return 1
  fi
  start=$(certificate_field -startdate | sed 's/^notBefore=//')
  end=$(certificate_field -enddate | sed 's/^notAfter=//')
  now=$(date -u +%s)
  if [ "$(date -u -d "$end" +%s)" -le "$now" ]; then
    echo "sign: the certificate $cert expired on $(date -u -d "$end" '+%Y-%m-%d %H:%M UTC'): renew it" >&2
    return 1
  fi
  if [ "$(date -u -d "$start" +%s)" -gt "$now" ]; then
    echo "sign: the certificate $cert is not valid before $(date -u -d "$start" '+%Y-%m-%d %H:%M UTC')" >&2
    return 1
  fi
  if ! certificate_field -ext extendedKeyUsage | grep -q 'Code Signing'; then
    echo "sign: the certificate $cert is not for code signing (no Code Signing in its extended key usage)" >&2
    return 1
  fi
}

# The key: a key file that can be read, or a PKCS#11 URI with the token's module.
check_key() {
  local key=${ZINTRA_SIGN_KEY:-}
  [ -n "$key" ] || { echo "sign: ZINTRA_SIGN_KEY names no key for ZINTRA_SIGN_CERT" >&2; return 1; }
  if [[ $key == pkcs11:* ]]; then
    [ -n "${ZINTRA_SIGN_PKCS11_MODULE:-}" ] ||
      { echo "sign: ZINTRA_SIGN_KEY is a PKCS#11 URI, and ZINTRA_SIGN_PKCS11_MODULE names no module" >&2; return 1; }
    [ -f "$ZINTRA_SIGN_PKCS11_MODULE" ] || { echo "sign: no PKCS#11 module $ZINTRA_SIGN_PKCS11_MODULE" >&2; return 1; }
  else
    [ -r "$key" ] || { echo "sign: cannot read the key file $key" >&2; return 1; }
  fi
}

# Why osslsigncode could not sign, in words, from its log; nothing when the log does not
# say (the log is shown then).
failure_cause() {
  local log=$1
  if grep -q 'PIN incorrect' "$log"; then
    echo "the token refused the PIN (ZINTRA_SIGN_PASS)"
  elif grep -q 'PIN locked' "$log"; then
    echo "the token's PIN is locked"
  elif grep -q 'No matching initialized token' "$log"; then
    echo "no token matches ${ZINTRA_SIGN_KEY%%;pin-value=*} (is it plugged in?)"
  elif grep -q 'object not found' "$log"; then
    echo "the token holds no key ${ZINTRA_SIGN_KEY%%;pin-value=*}"
  elif grep -q 'key values mismatch' "$log"; then
    echo "the key is not the certificate's ($ZINTRA_SIGN_KEY, $ZINTRA_SIGN_CERT)"
  elif grep -q -e 'bad decrypt' -e 'Failed to read private key' "$log" && [[ $ZINTRA_SIGN_KEY != pkcs11:* ]]; then
    echo "the key file could not be read with the password given (ZINTRA_SIGN_PASS)"
  elif grep -q -e 'timestamping failed' -e 'HTTP failure' "$log"; then
    echo "the time-stamping server ${ZINTRA_TIMESTAMP_URL:-} gave no time stamp"
  fi
}

# Signs FILE in place (a new signature, or with ZINTRA_SIGNATURES_FROM the kept one) and
# verifies it.
sign() {
  local name=$1 file=$2 signed=$2.signing log cause
  # Each failure returns at once, also where the caller's || leaves set -e off.
  check_certificate || return 1
  log=$(mktemp)
  scratch+=("$log" "$signed")
  if [ -n "${ZINTRA_SIGNATURES_FROM:-}" ]; then
    local args=(attach-signature -sigin "$ZINTRA_SIGNATURES_FROM/$name.sig" -in "$file" -out "$signed")
    [ -n "${ZINTRA_SIGN_CAFILE:-}" ] && args+=(-CAfile "$ZINTRA_SIGN_CAFILE")
    [ -n "${ZINTRA_TIMESTAMP_CAFILE:-}" ] && args+=(-TSA-CAfile "$ZINTRA_TIMESTAMP_CAFILE")
    if ! run_osslsigncode "$log" "${args[@]}"; then
      cat "$log" >&2
      echo "sign: $name is not the program its signature in $ZINTRA_SIGNATURES_FROM was made for" >&2
      return 1
    fi
  else
    check_key || return 1
    local args=(sign -certs "$ZINTRA_SIGN_CERT" -key "$ZINTRA_SIGN_KEY" -h sha256 -n Zintra -in "$file" -out "$signed")
    [[ $ZINTRA_SIGN_KEY == pkcs11:* ]] && args+=(-pkcs11module "$ZINTRA_SIGN_PKCS11_MODULE")
    if [ -n "${ZINTRA_SIGN_PASS:-}" ]; then
      # From a file, so that the password is not on a command line others can read.
      local pass
      pass=$(mktemp)
      scratch+=("$pass")
      printf '%s' "$ZINTRA_SIGN_PASS" >"$pass"
      args+=(-readpass "$pass")
    fi
    [ -n "${ZINTRA_TIMESTAMP_URL:-}" ] && args+=(-ts "$ZINTRA_TIMESTAMP_URL")
    if ! run_osslsigncode "$log" "${args[@]}"; then
      cause=$(failure_cause "$log")
      [ -n "$cause" ] || cat "$log" >&2
      echo "sign: $name could not be signed${cause:+: $cause}" >&2
      return 1
    fi
  fi
  mv "$signed" "$file" || return 1
  [ -n "${ZINTRA_SIGNATURES_FROM:-}" ] && echo "sign: $name: the kept signature is attached"
  verify "$file" "$name" || return 1
  if [ -n "${ZINTRA_SIGNATURES:-}" ] && [ -z "${ZINTRA_SIGNATURES_FROM:-}" ]; then
    mkdir -p "$ZINTRA_SIGNATURES"
    osslsigncode extract-signature -in "$file" -out "$ZINTRA_SIGNATURES/$name.sig" >/dev/null
  fi
}

# Everything sign needs, before anything is built: the certificate, the key, and a trial
# signature of a one-line script through the same key, PIN and time-stamping server, so
# that a wrong PIN, a token not plugged in or a server that does not answer is said at
# once, in one line.
check() {
  check_certificate
  check_key
  [ -z "${ZINTRA_SIGNATURES_FROM:-}" ] || return 0
  local trial
  trial=$(mktemp --suffix=.ps1)
  scratch+=("$trial" "$trial.log")
  printf 'Write-Output "Zintra"\r\n' >"$trial"
  # In this shell, not a subshell, so that its temporary files are this shell's to remove.
  local kept=${ZINTRA_SIGNATURES:-}
  ZINTRA_SIGNATURES=""
  if ! sign "the trial script" "$trial" >"$trial.log" 2>&1; then
    tail -n 1 "$trial.log" >&2
    return 1
  fi
  ZINTRA_SIGNATURES=$kept
}

case "${1:-}" in
  sign) [ $# -eq 3 ] || { echo "usage: sign.sh sign NAME FILE" >&2; exit 2; }; sign "$2" "$3" ;;
  verify) [ $# -eq 2 ] || { echo "usage: sign.sh verify FILE" >&2; exit 2; }; verify "$2" ;;
  check) [ $# -eq 1 ] || { echo "usage: sign.sh check" >&2; exit 2; }; check ;;
  *) echo "usage: sign.sh sign NAME FILE | verify FILE | check" >&2; exit 2 ;;
esac
