#!/usr/bin/env bash
# A release signed with a throwaway certificate: packaging/package.sh signs and time-stamps
# zintra.scr, NSIS's plug-ins, the uninstaller and the installer from the saver just
# built; osslsigncode accepts each against this test's own CA, also every program 7-Zip
# unpacks from the installer and from its uninstaller; the same saver with those signatures attached
# gives the same files (a saver one byte off does not); without a certificate the files
# carry no signature; and the signed installer installs and uninstalls under Wine.
#   signed-release.sh VERSION SAVER
# Runs in the Wine test prefix (WINEPREFIX, DISPLAY as the Wine tests have them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
version=$1 saver=$2
source "$here/../shell/test-lib.sh"
make_work_dir
source "$here/signing-fixtures.sh"
cd "$work"

# A CA, a code-signing certificate with a password on its key, and a time-stamping server.
make_test_ca
certify signer "Zintra test signer" codeSigning -- -newkey rsa:2048 -passout pass:test-password
start_timestamp_server

export ZINTRA_SIGN_CERT=$work/signer.pem ZINTRA_SIGN_KEY=$work/signer.key ZINTRA_SIGN_PASS=test-password
export ZINTRA_TIMESTAMP_URL=$timestamp_url
export ZINTRA_SIGN_CAFILE=$work/ca.pem ZINTRA_TIMESTAMP_CAFILE=$work/ca.pem
setup=zintra-$version-setup.exe zip=zintra-$version-win64.zip

ZINTRA_SIGNATURES=$work/signatures bash "$root/packaging/package.sh" "$version" "$saver" signed >package.log 2>&1 ||
  { cat package.log stamps.log; die "package.sh could not make a signed release"; }
for name in zintra.scr uninstall.exe setup.exe; do
  grep -q "sign: $name: signature verified" package.log || { cat package.log; die "package.sh did not verify $name"; }
done
expect_signed "signed/$setup"
check_every_program "signed/$setup"
unzip -q -d zip "signed/$zip"
expect_signed zip/zintra.scr
(cd signed && sha256sum -c --quiet SHA256SUMS) || die "SHA256SUMS does not match the signed files"
osslsigncode remove-signature -in zip/zintra.scr -out unsigned-saver.scr >/dev/null
cp "$saver" saver.scr
osslsigncode sign -certs ca.pem -key ca.key -in saver.scr -out resigned.scr >/dev/null
osslsigncode remove-signature -in resigned.scr -out resigned-removed.scr >/dev/null
cmp -s unsigned-saver.scr resigned-removed.scr || die "the zip's zintra.scr is not the saver built, signature aside"

# What tools/release.sh does with its second clone's build.
ZINTRA_SIGNATURES_FROM=$work/signatures bash "$root/packaging/package.sh" "$version" "$saver" again >again.log 2>&1 ||
  { cat again.log; die "the signatures do not attach to the same saver's release"; }
for file in "$setup" "$zip" SHA256SUMS; do
  cmp -s "signed/$file" "again/$file" || die "$file differs when its signatures are attached instead of made"
done
cp "$saver" off-by-one.scr
printf '\001' | dd of=off-by-one.scr bs=1 seek=4096 conv=notrunc 2>/dev/null
if ZINTRA_SIGNATURES_FROM=$work/signatures bash "$root/packaging/package.sh" "$version" off-by-one.scr other \
  >other.log 2>&1; then
  die "a saver one byte off took the release's signatures"
fi
grep -q "zintra.scr is not the program its signature" other.log || { cat other.log; die "no word on the wrong saver"; }
echo "the same saver reproduces the signed release; a different one is refused"

# Without a certificate: unsigned, and said so.
env -u ZINTRA_SIGN_CERT bash "$root/packaging/package.sh" "$version" "$saver" unsigned >unsigned.log 2>&1 ||
  { cat unsigned.log; die "package.sh could not make an unsigned release"; }
grep -q "are not signed" unsigned.log || { cat unsigned.log; die "package.sh did not say the release is unsigned"; }
if osslsigncode verify -CAfile ca.pem -in "unsigned/$setup" >/dev/null 2>&1; then
  die "the unsigned installer carries a signature"
fi
echo "unsigned without a certificate"

# The signed installer under Wine: it installs the signed saver and a signed uninstaller.
cp "signed/$setup" "$WINEPREFIX/drive_c/zintra-signed-setup.exe"
wine 'C:\zintra-signed-setup.exe' /S /KEEPSAVER </dev/null >wine.log 2>&1 || die "the signed installer ended with $?"
system32=$WINEPREFIX/drive_c/windows/system32
folder="$WINEPREFIX/drive_c/Program Files/Zintra"
cmp -s "$system32/zintra.scr" zip/zintra.scr || die "the signed installer did not install the signed saver"
expect_signed "$folder/uninstall.exe"
cp "$folder/uninstall.exe" "$WINEPREFIX/drive_c/zintra-signed-uninstall.exe"
# NSIS takes "_?=" only unquoted, and wine would quote the path's space: cmd passes it as
# written. With it the uninstaller runs where it is instead of handing over to a copy.
wine cmd /c 'C:\zintra-signed-uninstall.exe /S _?=C:\Program Files\Zintra' </dev/null >>wine.log 2>&1 ||
  die "the signed uninstaller ended with $?"
rm -f "$WINEPREFIX/drive_c/zintra-signed-setup.exe" "$WINEPREFIX/drive_c/zintra-signed-uninstall.exe"
[ ! -e "$system32/zintra.scr" ] && [ ! -e "$folder" ] || die "the signed uninstaller left Zintra behind"
finish "the signed installer installs and uninstalls under Wine"
