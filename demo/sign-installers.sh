#!/usr/bin/env bash
# Signs every installer of the demo site (demo/site, or the site folder given) with the demo's
# signing key, writing the detached Ed25519 signature that the launcher checks beside each as
# "<installer>.sig". What is signed is the manifest that names the installer and holds the
# SHA-256 of its bytes:
#     zarmot-installer-signature-v1
#     <file name>
#     <lowercase hex SHA-256>
# where the file name is the one the update document lists for it (the last part of its path
# here). Run it after changing an installer; demo/make-installers.sh runs it too.
set -euo pipefail

demo=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
site=${1:-$demo/site}
key=$demo/keys/demo-signing-key.pem

shopt -s nullglob
installers=("$site"/Zarmot/*/Installers/*/*.sh)
if ((${#installers[@]} == 0)); then
    echo "sign-installers.sh: no installers below $site/Zarmot/*/Installers/" >&2
    exit 1
fi
# openssl pkeyutl -rawin wants a regular file to sign, not a pipe.
manifest=$(mktemp)
trap 'rm -f "$manifest"' EXIT
for installer in "${installers[@]}"; do
    printf 'zarmot-installer-signature-v1\n%s\n%s\n' "$(basename "$installer")" \
        "$(sha256sum "$installer" | cut -d' ' -f1)" >"$manifest"
    openssl pkeyutl -sign -rawin -inkey "$key" -in "$manifest" -out "$installer.sig"
    echo "Signed ${installer#"$site"/}"
done
