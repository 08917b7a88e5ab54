#!/usr/bin/env bash
# Writes the security module's test configuration and credentials into OUTDIR:
#   OUTDIR/mxshim.cfg                 configuration (fixed test session key, user credential)
#   OUTDIR/mxshim-cred/user.crt/.key  the user's signing certificate and RSA key (PEM)
#   OUTDIR/mxshim-cred/server.crt/.key  the server's (recipient's) certificate and RSA key
# Tests, the demo and the reference service all use this one configuration, so they agree on
# the session key. Usage: scripts/make-test-credentials.sh OUTDIR
set -euo pipefail
out="${1:?usage: make-test-credentials.sh OUTDIR}"
cred="$out/mxshim-cred"
mkdir -p "$cred"

make_pair() {   # name, subject
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "$2" \
    -keyout "$cred/$1.key" -out "$cred/$1.crt" >/dev/null 2>&1
}
[ -s "$cred/user.crt" ] && [ -s "$cred/user.key" ] || make_pair user "/O=Varnex Test/CN=mxshim test user"
[ -s "$cred/server.crt" ] && [ -s "$cred/server.key" ] || make_pair server "/O=Varnex Test/CN=localhost"

# Written through a temporary file so a reader never sees half a configuration.
cat > "$out/mxshim.cfg.tmp" <<'CFG'
# Security module configuration (test set-up). Format: see standins/mxshim/README.md.
session_key = 6d787368696d2d746573742d73657373696f6e2d6b65792d303132333435363f
session_iv  = 0f1e2d3c4b5a69788796a5b4c3d2e1f0
user_cert   = mxshim-cred/user.crt
user_key    = mxshim-cred/user.key
CFG
mv "$out/mxshim.cfg.tmp" "$out/mxshim.cfg"
