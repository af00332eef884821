#!/usr/bin/env bash
# Installs what is missing, builds Quizora and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build --target quizora
exec build/src/app/quizora "$@"
