#!/usr/bin/env bash
# Builds the Debian package of Quizora in build-package/, installing what building needs first.
# Install the result with: sudo apt-get install ./build-package/quizora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-package
(cd build-package && cpack -G DEB)
ls build-package/quizora_*.deb
