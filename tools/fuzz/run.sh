#!/usr/bin/env bash
# Runs a fuzzing campaign against the category-file reader, or with "import" first against the
# import path (every format: the first byte of an input picks it; inputs up to 64 KB):
#
#   tools/fuzz/run.sh [import] [RUNS] [more libFuzzer options]
#
# RUNS is the number of inputs to try (10,000,000 unless given); with -jobs=N -workers=N among the
# options, each of N processes tries RUNS inputs. Installs Clang and libFuzzer when
# they are missing, builds the target in build-fuzz with AddressSanitizer and
# UndefinedBehaviorSanitizer, and works in a RAM disk: the corpus grows in a copy of
# tests/fuzz-corpus/TARGET under /dev/shm, and findings land in build-fuzz/findings.
# New inputs worth keeping can be merged back into the seed corpus by hand:
#   build-fuzz/tools/fuzz/TARGET_fuzzer -merge=1 tests/fuzz-corpus/TARGET DIR
set -euo pipefail
cd "$(dirname "$0")/../.."

target=questionfiles
max_len=4096
if [ "${1:-}" = import ]; then
    target=import
    max_len=65537
    shift
fi
runs=${1:-10000000}
shift || true

packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
fi
tools/install-deps.sh

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUIZORA_SANITIZE=ON -DQUIZORA_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build build-fuzz --target ${target}_fuzzer

ramdisk=/dev/shm
[ -d "$ramdisk" ] && [ -w "$ramdisk" ] || ramdisk=${TMPDIR:-/tmp}
corpus=$(mktemp -d "$ramdisk/quizora-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz-corpus/$target/* "$corpus"/
mkdir -p build-fuzz/findings

# A small quarantine and no fill of new blocks: AddressSanitizer still finds every bad access,
# at a fraction of the cost for the many small blocks that Qt allocates per input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}
build-fuzz/tools/fuzz/${target}_fuzzer -runs="$runs" -max_len=$max_len -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/$target- "$@" "$corpus"
