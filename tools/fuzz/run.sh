#!/usr/bin/env bash
# Runs a fuzzing campaign against the category-file reader:
#
#   tools/fuzz/run.sh [RUNS] [more libFuzzer options]
#
# RUNS is the number of inputs to try (10,000,000 unless given); with -jobs=N -workers=N among the
# options, each of N processes tries RUNS inputs. Installs Clang and libFuzzer when
# they are missing, builds the target in build-fuzz with AddressSanitizer and
# UndefinedBehaviorSanitizer, and works in a RAM disk: the corpus grows in a copy of
# tests/fuzz-corpus/questionfiles under /dev/shm, and findings land in build-fuzz/findings.
# New inputs worth keeping can be merged back into the seed corpus by hand:
#   build-fuzz/tools/fuzz/questionfiles_fuzzer -merge=1 tests/fuzz-corpus/questionfiles DIR
set -euo pipefail
cd "$(dirname "$0")/../.."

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
cmake --build build-fuzz --target questionfiles_fuzzer

ramdisk=/dev/shm
[ -d "$ramdisk" ] && [ -w "$ramdisk" ] || ramdisk=${TMPDIR:-/tmp}
corpus=$(mktemp -d "$ramdisk/quizora-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz-corpus/questionfiles/* "$corpus"/
mkdir -p build-fuzz/findings

# A small quarantine and no fill of new blocks: AddressSanitizer still finds every bad access,
# at a fraction of the cost for the many small blocks that Qt allocates per input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}
build-fuzz/tools/fuzz/questionfiles_fuzzer -runs="$runs" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/ "$@" "$corpus"
