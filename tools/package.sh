#!/usr/bin/env bash
# Builds the Debian package of Quizora in build-package/, installing what building needs first,
# and checks it with lintian, which must report no error and no warning.
# Install the result with: sudo apt-get install ./build-package/quizora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# Debian's hardening flags, all of them; the game goes to /usr/games, as Debian keeps games.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-package
# The compiler's notes have no use in a package (cpack strips the symbols only).
objcopy --remove-section=.comment build-package/src/app/quizora
rm -f build-package/quizora_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/quizora_*.deb)
# Errors and warnings fail the build; information and pedantic notes are only shown.
lintian --fail-on error,warning --info --display-info "$deb"
echo "$deb"
