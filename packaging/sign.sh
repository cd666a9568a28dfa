#!/usr/bin/env bash
# Authenticode for the release's Windows programs, with osslsigncode:
#   sign.sh sign NAME FILE   signs FILE in place and verifies the signature; NAME
#                            (zintra.scr, uninstall.exe, setup.exe) names it among the
#                            release's signatures
#   sign.sh verify FILE      verifies FILE's signature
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

verify() {
  local file=$1 name=${2:-$(basename "$1")} log
  log=$(mktemp)
  local args=(verify -in "$file")
  [ -n "${ZINTRA_SIGN_CAFILE:-}" ] && args+=(-CAfile "$ZINTRA_SIGN_CAFILE")
  [ -n "${ZINTRA_TIMESTAMP_CAFILE:-}" ] && args+=(-TSA-CAfile "$ZINTRA_TIMESTAMP_CAFILE")
  if ! osslsigncode "${args[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "sign: the signature of $name does not verify" >&2
    return 1
  fi
  rm -f "$log"
  echo "sign: $name: signature verified"
}

# The signer's key type, from the certificate file's first certificate (PEM or DER).
certificate_key_type() {
  local text
  text=$(openssl x509 -in "$1" -noout -text 2>/dev/null ||
    openssl x509 -inform DER -in "$1" -noout -text 2>/dev/null) || return 1
  sed -n 's/^ *Public Key Algorithm: *//p' <<<"$text" | head -n 1
}

# Smart App Control takes RSA signatures only: an ECC certificate would make a release
# that Windows blocks, so it is refused before anything is signed.
require_rsa_certificate() {
  local type
  type=$(certificate_key_type "$1") || { echo "sign: $1 is no certificate openssl can read" >&2; return 1; }
  if [ "$type" != rsaEncryption ]; then
    echo "sign: the certificate $1 has a ${type:-unknown} key; Windows' Smart App Control accepts only RSA code signatures: use an RSA code-signing certificate" >&2
    return 1
  fi
}

sign() {
  local name=$1 file=$2 signed=$2.signing log
  : "${ZINTRA_SIGN_CERT:?sign: ZINTRA_SIGN_CERT names no certificate}"
  require_rsa_certificate "$ZINTRA_SIGN_CERT"
  log=$(mktemp)
  if [ -n "${ZINTRA_SIGNATURES_FROM:-}" ]; then
    local args=(attach-signature -sigin "$ZINTRA_SIGNATURES_FROM/$name.sig" -in "$file" -out "$signed")
    [ -n "${ZINTRA_SIGN_CAFILE:-}" ] && args+=(-CAfile "$ZINTRA_SIGN_CAFILE")
    [ -n "${ZINTRA_TIMESTAMP_CAFILE:-}" ] && args+=(-TSA-CAfile "$ZINTRA_TIMESTAMP_CAFILE")
    if ! osslsigncode "${args[@]}" >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log" "$signed"
      echo "sign: $name is not the program its signature in $ZINTRA_SIGNATURES_FROM was made for" >&2
      return 1
    fi
  else
    : "${ZINTRA_SIGN_KEY:?sign: ZINTRA_SIGN_KEY names no key for ZINTRA_SIGN_CERT}"
    local args=(sign -certs "$ZINTRA_SIGN_CERT" -key "$ZINTRA_SIGN_KEY" -h sha256 -n Zintra -in "$file" -out "$signed")
    if [[ $ZINTRA_SIGN_KEY == pkcs11:* ]]; then
      : "${ZINTRA_SIGN_PKCS11_MODULE:?sign: ZINTRA_SIGN_KEY is a PKCS#11 URI, and ZINTRA_SIGN_PKCS11_MODULE names no module}"
      [ -f "$ZINTRA_SIGN_PKCS11_MODULE" ] || { echo "sign: no PKCS#11 module $ZINTRA_SIGN_PKCS11_MODULE" >&2; return 1; }
      args+=(-pkcs11module "$ZINTRA_SIGN_PKCS11_MODULE")
    fi
    local pass=""
    if [ -n "${ZINTRA_SIGN_PASS:-}" ]; then
      # From a file, so that the password is not on a command line others can read.
      pass=$(mktemp)
      printf '%s' "$ZINTRA_SIGN_PASS" >"$pass"
      args+=(-readpass "$pass")
    fi
    [ -n "${ZINTRA_TIMESTAMP_URL:-}" ] && args+=(-ts "$ZINTRA_TIMESTAMP_URL")
    if ! osslsigncode "${args[@]}" >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log" "$signed" ${pass:+"$pass"}
      echo "sign: $name could not be signed" >&2
      return 1
    fi
    rm -f ${pass:+"$pass"}
  fi
  rm -f "$log"
  mv "$signed" "$file"
  [ -n "${ZINTRA_SIGNATURES_FROM:-}" ] && echo "sign: $name: the kept signature is attached"
  verify "$file" "$name"
  if [ -n "${ZINTRA_SIGNATURES:-}" ] && [ -z "${ZINTRA_SIGNATURES_FROM:-}" ]; then
    mkdir -p "$ZINTRA_SIGNATURES"
    osslsigncode extract-signature -in "$file" -out "$ZINTRA_SIGNATURES/$name.sig" >/dev/null
  fi
}

case "${1:-}" in
  sign) [ $# -eq 3 ] || { echo "usage: sign.sh sign NAME FILE" >&2; exit 2; }; sign "$2" "$3" ;;
  verify) [ $# -eq 2 ] || { echo "usage: sign.sh verify FILE" >&2; exit 2; }; verify "$2" ;;
  *) echo "usage: sign.sh sign NAME FILE | verify FILE" >&2; exit 2 ;;
esac
