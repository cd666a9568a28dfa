#!/usr/bin/env bash
# tools/release.sh as the README gives it for a key in a token: ZINTRA_SIGN_KEY a PKCS#11
# URI into a SoftHSM token, the PIN in ZINTRA_SIGN_PASS, a time-stamping server. Every
# program in the release verifies against this test's CA with a time stamp (the saver in
# the zip, the installer, and everything 7-Zip unpacks from it and from its uninstaller),
# SHA256SUMS matches, and no temporary file is left holding the PIN. Then a release whose
# time-stamp server fails on its last request ends with a word on the file it could not
# sign and leaves the earlier release in the output folder as it was.
#   release-token.sh VERSION
# Releases the commit checked out (uncommitted changes are left out, as release.sh says),
# built once: ZINTRA_RELEASE_SINGLE_BUILD=1, the double build being release.sh's own check.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/../shell/test-lib.sh"
[ $# -eq 1 ] || usage "release-token.sh VERSION"
version=$1
make_work_dir
source "$here/signing-fixtures.sh"
cd "$work" || die "no work folder"

make_test_ca
certify signer "$signer_subject" codeSigning -- -newkey rsa:2048 -nodes
pin=zintra-token-pin-4711
make_token zintra-release "$pin" signer:01
start_timestamp_server
mkdir tmp

release() {  # LOG: release.sh into $work/dist through the token, its output in LOG
  env TMPDIR="$work/tmp" ZINTRA_RELEASE_SINGLE_BUILD=1 \
    ZINTRA_SIGN_CERT="$work/signer.pem" ZINTRA_SIGN_KEY="pkcs11:token=zintra-release;object=signer;type=private" \
    ZINTRA_SIGN_PKCS11_MODULE="$pkcs11_module" ZINTRA_SIGN_PASS="$pin" ZINTRA_TIMESTAMP_URL="$timestamp_url" \
    ZINTRA_SIGN_CAFILE="$work/ca.pem" ZINTRA_TIMESTAMP_CAFILE="$work/ca.pem" \
    bash "$root/tools/release.sh" "$work/dist" >"$1" 2>&1
}
no_pin_left() {  # WHEN: nothing release.sh left in its temporary folder holds the PIN
  local left
  left=$(grep -rlF -- "$pin" tmp 2>/dev/null)
  [ -z "$left" ] || fail "$1: temporary files hold the PIN: $left"
}

release release.log || { tail -n 40 release.log; die "release.sh could not sign through the token"; }
grep -q "signing with $work/signer.pem and pkcs11:token=zintra-release" release.log ||
  fail "release.sh did not say it signs through the token"
setup=dist/zintra-$version-setup.exe
[ -f "$setup" ] || die "release.sh wrote no $setup: $(ls dist)"
(cd dist && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not match the release"
expect_signed "$setup"
check_every_program "$setup"
unzip -q -d zip "dist/zintra-$version-win64.zip" zintra.scr || fail "no zintra.scr in the zip"
expect_signed zip/zintra.scr
stamps=$(timestamp_requests)
no_pin_left "after the release"

# The same release with a server that fails on the last time stamp, the installer's: the
# release made above stays as it was.
(cd dist && find . -type f -exec sha256sum {} + | sort) >before.sums
start_timestamp_server --fail-from "$stamps"
if release failed.log; then
  fail "a release whose last time stamp failed succeeded"
else
  grep -q "sign: setup.exe could not be signed: the time-stamping server .* gave no time stamp" failed.log ||
    { tail -n 20 failed.log; fail "no word on the installer that could not be signed"; }
fi
[ "$(timestamp_requests)" -eq "$stamps" ] ||
  fail "the failing release asked for $(timestamp_requests) time stamps, not $stamps"
(cd dist && find . -type f -exec sha256sum {} + | sort) >after.sums
cmp -s before.sums after.sums || fail "the failed release changed the output folder: $(diff before.sums after.sums)"
no_pin_left "after the failed release"
finish "a release signed through the token, $stamps time stamps; a failed one leaves the output as it was"
