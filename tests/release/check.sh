#!/usr/bin/env bash
# Checks a release as a player, a packager and a host would take it:
#   tests/release/check.sh SCRATCH [README_BUILD]
# runs scripts/release twice into SCRATCH (emptied first), the second time from a scratch
# folder of another length, and checks that
#   - SHA256SUMS holds the five files and `sha256sum -c` accepts them;
#   - both releases are the same bytes (reproducible from any folder);
#   - the package installs the program at the release's version, with the metainfo's newest
#     release the same, and hardening-check passes on its program and window module (and on
#     README_BUILD's app/vexmoor and app/vexmoor-window.so, the README's build, when given);
#   - the page's archive holds the hosted copy's six files, the single page is its
#     index.html, its heading names the release's version, and its engine holds no assert
#     and no source file's name.
# Needs what scripts/release needs, and unzip and hardening-check (devscripts).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="${1:?usage: tests/release/check.sh SCRATCH [README_BUILD]}"
readme_build="${2:-}"
version="$(sed -n 's/^project(vexmoor VERSION \([^ ]*\).*/\1/p' "$root/CMakeLists.txt")"
name="vexmoor-$version"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch/deeper/scratch/folder"
scratch="$(cd "$scratch" && pwd)"
"$root/scripts/release" "$version" "$scratch/first" >"$scratch/first.log" 2>&1 &
first=$!
TMPDIR="$scratch/deeper/scratch/folder" "$root/scripts/release" "$version" "$scratch/second" \
    >"$scratch/second.log" 2>&1 &
second=$!
for run in first second; do
    if ! wait "${!run}"; then
        cat "$scratch/$run.log" >&2
        echo "FAILED: scripts/release ($run run)" >&2
        exit 1
    fi
done
release="$scratch/first"
deb="${name/-/_}_$(dpkg --print-architecture).deb"

expected="$(printf '%s\n' "$name-page.zip" "$name.html" "$name.tar.gz" "$deb" | LC_ALL=C sort)"
[ "$(cut -d' ' -f3 "$release/SHA256SUMS")" = "$expected" ] ||
    fail "SHA256SUMS does not list the release's files: $(cat "$release/SHA256SUMS")"
[ "$(cd "$release" && LC_ALL=C ls | grep -v '^SHA256SUMS$')" = "$expected" ] ||
    fail "the release holds other files: $(ls "$release")"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
# A changed file is caught.
cp -r "$release" "$scratch/tampered"
printf x >>"$scratch/tampered/$name.html"
if (cd "$scratch/tampered" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1); then
    fail "sha256sum -c SHA256SUMS accepts a changed file"
fi

if ! cmp -s "$release/SHA256SUMS" "$scratch/second/SHA256SUMS"; then
    fail "two releases of one source differ:"
    diff "$release/SHA256SUMS" "$scratch/second/SHA256SUMS" >&2 || true
fi

# The package: its version, the program's, the metainfo's newest release, hardening.
tree="$scratch/package"
dpkg-deb -x "$release/$deb" "$tree"
[ "$(dpkg-deb -f "$release/$deb" Version)" = "$version" ] || fail "the package's version"
[ "$("$tree/usr/bin/vexmoor" version)" = "vexmoor $version" ] ||
    fail "the packaged program says $("$tree/usr/bin/vexmoor" version)"
grep -q "<release version=\"$version\"" "$tree/usr/share/metainfo/org.vexmoor.vexmoor.metainfo.xml" ||
    fail "the packaged metainfo's newest release is not $version"
module="$(find "$tree/usr/lib" -name vexmoor-window.so)"
# The control-flow check cannot pass on Debian 12: its C library's start files carry no CET
# mark, so no program linked there has one.
hardened=("$tree/usr/bin/vexmoor" "$module")
[ -z "$readme_build" ] || hardened+=("$readme_build/app/vexmoor" "$readme_build/app/vexmoor-window.so")
hardening-check --nocfprotection --quiet "${hardened[@]}" || fail "hardening-check"

# The page: the hosted copy, the single file, no asserts or source names inside.
listed="$(unzip -Z1 "$release/$name-page.zip")"
hosted="$(printf "$name-page/%s\n" index.html manifest.webmanifest icon.svg icon-192.png \
    icon-512.png service-worker.js)"
[ "$listed" = "$hosted" ] || fail "the page's archive holds: $listed"
unzip -q "$release/$name-page.zip" -d "$scratch/page"
cmp -s "$scratch/page/$name-page/index.html" "$release/$name.html" ||
    fail "$name.html is not the hosted copy's index.html"
grep -q "<span class=\"version\">version $version</span>" "$release/$name.html" ||
    fail "the page's heading does not name version $version"
grep -o 'data:application/octet-stream;base64,[A-Za-z0-9+/=]*' "$release/$name.html" |
    sed 's/^[^,]*,//' | base64 -d >"$scratch/engine.wasm"
[ -s "$scratch/engine.wasm" ] || fail "no WebAssembly found in the page"
# An assert that the engine keeps brings in the script's ___assert_fail.
if grep -q ___assert_fail "$release/$name.html"; then fail "the page's engine has asserts"; fi
if grep -aqE '[A-Za-z]+\.(cpp|h)\b' "$scratch/engine.wasm"; then
    fail "the page's WebAssembly names source files: $(grep -aoE '[^ ]*[A-Za-z]+\.(cpp|h)\b' "$scratch/engine.wasm" | head -3)"
fi
if grep -aqF "$scratch" "$release/$name.html" "$scratch/engine.wasm"; then
    fail "the page holds the build folder's name"
fi

if ((failures)); then
    echo "$failures release checks failed" >&2
    exit 1
fi
echo "release $version: the same bytes twice, sums checked, package and page as shipped"
