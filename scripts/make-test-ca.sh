#!/usr/bin/env bash
# Makes the test CA and the reference service's certificates in OUTDIR (idempotent):
#   ca.pem / ca.der / ca.key      the test CA (trusted inside the Wine prefix only)
#   localhost.pem / localhost.key  server certificate for "localhost", followed by the CA
#   other.pem / other.key          server certificate for "wrong.example" (a name that never
#                                  matches), followed by the CA
# Usage: make-test-ca.sh OUTDIR
set -euo pipefail
out=$(realpath -m "${1:?usage: make-test-ca.sh OUTDIR}")
mkdir -p "$out"
cd "$out"

all="ca.pem ca.der ca.key localhost.pem localhost.key other.pem other.key"
fresh=1
for f in $all; do [ -s "$f" ] || fresh=0; done
if [ $fresh = 1 ] && openssl x509 -in localhost.pem -noout -checkend 86400 >/dev/null 2>&1 \
   && openssl x509 -in ca.pem -noout -checkend 86400 >/dev/null 2>&1; then
  exit 0
fi

rm -f $all ./*.csr ./*.ext ./*.srl
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "/CN=Varnex Test CA" \
  -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl x509 -in ca.pem -outform DER -out ca.der

issue() {  # name dns-name
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$2" -keyout "$1.key" -out "$1.csr" 2>/dev/null
  printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=digitalSignature,keyEncipherment" \
    "extendedKeyUsage=serverAuth" "subjectAltName=DNS:$2" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 825 -sha256 \
    -extfile "$1.ext" -out "$1.crt" 2>/dev/null
  cat "$1.crt" ca.pem > "$1.pem"
  rm -f "$1.csr" "$1.ext" "$1.crt"
}
issue localhost localhost
issue other wrong.example
rm -f ./*.srl
chmod 600 ./*.key
echo "make-test-ca: certificates in $out"
