#!/usr/bin/env bash
# Signs every installer of the demo site (demo/site, or the site folder given) with the demo's
# signing key, writing the detached Ed25519 signature that the launcher checks beside each as
# "<installer>.sig". Run it after changing an installer; demo/make-installers.sh runs it too.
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
for installer in "${installers[@]}"; do
    openssl pkeyutl -sign -rawin -inkey "$key" -in "$installer" -out "$installer.sig"
    echo "Signed ${installer#"$site"/}"
done
