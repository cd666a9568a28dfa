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
module=${ZINTRA_TEST_PKCS11_MODULE:-/usr/lib/softhsm/libsofthsm2.so}
[ -f "$module" ] || die "no SoftHSM module at $module (Debian package softhsm2)"
make_work_dir
cd "$work" || die "no work folder"

# A CA, an RSA and an ECC code-signing certificate from it.
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Zintra test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null ||
  die "openssl made no CA"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
certify() {
  local name=$1
  shift
  openssl req -new "$@" -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=Zintra $name" 2>/dev/null &&
    openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile signer.ext \
      -out "$name.pem" 2>/dev/null && openssl pkcs8 -topk8 -nocrypt -in "$name.key" -out "$name.p8"
}
certify rsa -newkey rsa:2048 || die "openssl made no RSA certificate"
certify ecc -newkey ec -pkeyopt ec_paramgen_curve:P-256 || die "openssl made no ECC certificate"

# A token of this test's own, holding both keys.
mkdir tokens
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$work" >softhsm2.conf
export SOFTHSM2_CONF=$work/softhsm2.conf
pin=4711
softhsm2-util --init-token --free --label zintra-test --pin "$pin" --so-pin 99999 >token.log 2>&1 ||
  { cat token.log; die "SoftHSM made no token"; }
softhsm2-util --import rsa.p8 --token zintra-test --label rsa-signer --id 01 --pin "$pin" >>token.log 2>&1 &&
  softhsm2-util --import ecc.p8 --token zintra-test --label ecc-signer --id 02 --pin "$pin" >>token.log 2>&1 ||
  { cat token.log; die "SoftHSM took no keys"; }

unset ZINTRA_SIGNATURES ZINTRA_SIGNATURES_FROM ZINTRA_TIMESTAMP_URL ZINTRA_SIGN_PKCS11_MODULE
export ZINTRA_SIGN_CAFILE=$work/ca.pem
signed_by() {  # FILE SUBJECT: the file's signature verifies and names that signer
  osslsigncode verify -CAfile ca.pem -in "$1" >verify.log 2>&1 && grep -q "Subject: /CN=$2" verify.log
}
unsigned() { ! osslsigncode verify -CAfile ca.pem -in "$1" >/dev/null 2>&1; }

# Through the token: the key never leaves it.
cp "$saver" token.scr
if ZINTRA_SIGN_CERT=rsa.pem ZINTRA_SIGN_KEY="pkcs11:token=zintra-test;object=rsa-signer;type=private" \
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
rsa_uri="pkcs11:token=zintra-test;object=rsa-signer;type=private"
ecc_uri="pkcs11:token=zintra-test;object=ecc-signer;type=private"
refused "wrong PIN" "could not be signed" ZINTRA_SIGN_CERT=rsa.pem ZINTRA_SIGN_KEY="$rsa_uri" \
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
