#!/usr/bin/env bash
# packaging/sign.sh with the key in a token, as code-signing keys are kept: a SoftHSM
# token holds an RSA key, and the saver signed through its PKCS#11 URI verifies against
# this test's CA; a wrong PIN, a missing module and ECC certificates (key file or token)
# are refused with a word each and leave the file unsigned.
#   sign-token.sh SAVER
source "$(dirname "$0")/../shell/test-lib.sh"
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
saver=$(realpath "$1")
make_work_dir
cd "$work" || die "no work folder"

# A CA, an RSA and an ECC code-signing certificate from it, and a token holding both keys.
source "$root/tests/packaging/signing-fixtures.sh"
make_test_ca
certify rsa "Zintra rsa" codeSigning -- -newkey rsa:2048 -nodes
certify ecc "Zintra ecc" codeSigning -- -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes
pin=4711
make_token zintra-test "$pin" rsa:01 ecc:02

module=$pkcs11_module
unset ZINTRA_SIGNATURES ZINTRA_SIGNATURES_FROM ZINTRA_TIMESTAMP_URL ZINTRA_SIGN_PKCS11_MODULE
export ZINTRA_SIGN_CAFILE=$work/ca.pem
signed_by() {  # FILE SUBJECT: the file's signature verifies and names that signer
  osslsigncode verify -CAfile ca.pem -in "$1" >verify.log 2>&1 && grep -q "Subject: /CN=$2" verify.log
}
unsigned() { ! osslsigncode verify -CAfile ca.pem -in "$1" >/dev/null 2>&1; }

# Through the token: the key never leaves it.
cp "$saver" token.scr
if ZINTRA_SIGN_CERT=rsa.pem ZINTRA_SIGN_KEY="pkcs11:token=zintra-test;object=rsa;type=private" \
  ZINTRA_SIGN_PKCS11_MODULE=$module ZINTRA_SIGN_PASS=$pin \
  bash "$root/packaging/sign.sh" sign zintra.scr token.scr >token-sign.log 2>&1; then
  check "the token's signature names the RSA signer" signed_by token.scr "Zintra rsa"
  check "sign.sh said it verified the token's signature" grep -q "sign: zintra.scr: signature verified" token-sign.log
else
  cat token-sign.log >&2
  fail "sign.sh could not sign through the token"
fi

# Each refusal: sign.sh fails, says why, and leaves the file as it was.
refused() {  # WHAT EXPECTED-WORDS VARIABLE=VALUE...
  local what=$1 words=$2
  shift 2
  cp "$saver" refused.scr
  if env "$@" bash "$root/packaging/sign.sh" sign zintra.scr refused.scr >refused.log 2>&1; then
    fail "$what: signed all the same"
  fi
  grep -q -- "$words" refused.log || { cat refused.log >&2; fail "$what: no word on why ('$words')"; }
  cmp -s "$saver" refused.scr || fail "$what: the file was changed"
  unsigned refused.scr || fail "$what: the file carries a signature"
}
rsa_uri="pkcs11:token=zintra-test;object=rsa;type=private"
ecc_uri="pkcs11:token=zintra-test;object=ecc;type=private"
refused "wrong PIN" "the token refused the PIN" ZINTRA_SIGN_CERT=rsa.pem ZINTRA_SIGN_KEY="$rsa_uri" \
  ZINTRA_SIGN_PKCS11_MODULE="$module" ZINTRA_SIGN_PASS=1111
refused "no module" "names no module" ZINTRA_SIGN_CERT=rsa.pem ZINTRA_SIGN_KEY="$rsa_uri" ZINTRA_SIGN_PASS=$pin
refused "ECC key file" "accepts only RSA" ZINTRA_SIGN_CERT=ecc.pem ZINTRA_SIGN_KEY=ecc.key
refused "ECC key in the token" "accepts only RSA" ZINTRA_SIGN_CERT=ecc.pem ZINTRA_SIGN_KEY="$ecc_uri" \
  ZINTRA_SIGN_PKCS11_MODULE="$module" ZINTRA_SIGN_PASS=$pin
openssl x509 -in ecc.pem -outform DER -out ecc.der
refused "ECC certificate in DER" "accepts only RSA" ZINTRA_SIGN_CERT=ecc.der ZINTRA_SIGN_KEY=ecc.key

# The key file as before, with the certificate in DER.
openssl x509 -in rsa.pem -outform DER -out rsa.der
cp "$saver" file.scr
ZINTRA_SIGN_CERT=rsa.der ZINTRA_SIGN_KEY=rsa.key bash "$root/packaging/sign.sh" sign zintra.scr file.scr \
  >file-sign.log 2>&1 || { cat file-sign.log >&2; fail "sign.sh could not sign with a key file"; }
check "a key file signs as before" signed_by file.scr "Zintra rsa"
finish
