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
server=""
stop_at_exit server
cd "$work"

# A CA, a code-signing certificate with a password on its key, and a time-stamping one.
make_certificate() {
  local name=$1 subject=$2 usage=$3
  shift 3
  openssl req -newkey rsa:2048 -keyout "$name.key" -out "$name.csr" -subj "/CN=$subject" "$@" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$usage" >"$name.ext"
  openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile "$name.ext" \
    -out "$name.pem" 2>/dev/null
}
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Zintra test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
make_certificate signer "Zintra test signer" codeSigning -passout pass:test-password
make_certificate stamper "Zintra test time stamps" critical,timeStamping -nodes
echo 01 >stamp-serial
cat >stamps.cnf <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $work/stamp-serial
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
python3 "$here/timestamp_server.py" stamps.cnf stamper.key stamper.pem port </dev/null >server.log 2>&1 &
server=$!
for _ in $(seq 100); do [ -f port ] && break; sleep 0.05; done
[ -f port ] || die "the time-stamping server did not start: $(cat server.log)"

export ZINTRA_SIGN_CERT=$work/signer.pem ZINTRA_SIGN_KEY=$work/signer.key ZINTRA_SIGN_PASS=test-password
export ZINTRA_TIMESTAMP_URL=http://127.0.0.1:$(cat port)/
export ZINTRA_SIGN_CAFILE=$work/ca.pem ZINTRA_TIMESTAMP_CAFILE=$work/ca.pem
setup=zintra-$version-setup.exe zip=zintra-$version-win64.zip

# Signed by the test's signer, time-stamped by its server, verified against its CA.
expect_signed() {
  local file=$1 log=$work/verify.log
  osslsigncode verify -CAfile ca.pem -TSA-CAfile ca.pem -in "$file" >"$log" 2>&1 ||
    { cat "$log"; die "$file does not verify"; }
  grep -q 'Subject: /CN=Zintra test signer' "$log" || { cat "$log"; die "$file is not signed by the test's signer"; }
  grep -q 'Timestamp Server Signature verification: ok' "$log" || { cat "$log"; die "$file carries no time stamp"; }
  echo "signed and time-stamped: $(basename "$file")"
}

ZINTRA_SIGNATURES=$work/signatures bash "$root/packaging/package.sh" "$version" "$saver" signed >package.log 2>&1 ||
  { cat package.log server.log; die "package.sh could not make a signed release"; }
for name in zintra.scr uninstall.exe setup.exe; do
  grep -q "sign: $name: signature verified" package.log || { cat package.log; die "package.sh did not verify $name"; }
done
expect_signed "signed/$setup"
# Every program the installer carries, as 7-Zip unpacks it (the plug-ins it loads from
# the temporary folder, the saver, the uninstaller and the plug-ins inside that), is
# signed too.
unpacked=0
unpack_and_check() {
  local archive=$1 into=$2 program
  7zz x -y -o"$into" "$archive" >"$into.log" 2>&1 || { cat "$into.log"; fail "7-Zip cannot unpack $archive"; }
  while IFS= read -r -d '' program; do
    [ "$(head -c 2 "$program")" = MZ ] || continue
    expect_signed "$program"
    unpacked=$((unpacked + 1))
  done < <(find "$into" -type f -print0 | sort -z)
}
unpack_and_check "signed/$setup" unpacked-setup
[ -f unpacked-setup/uninstall.exe ] || fail "7-Zip found no uninstaller in the installer"
unpack_and_check unpacked-setup/uninstall.exe unpacked-uninstaller
for plugin in System.dll UserInfo.dll; do
  [ -f "unpacked-setup/\$PLUGINSDIR/$plugin" ] && [ -f "unpacked-uninstaller/\$PLUGINSDIR/$plugin" ] ||
    fail "the installer or the uninstaller carries no $plugin: is this check still unpacking them?"
done
echo "every one of the $unpacked programs inside the installer and its uninstaller is signed"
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
