#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine, builds the project and runs the whole test suite three ways:
# a plain build (and its Debian package, built without its tests, which the plain build just
# ran, and tried in a throw-away system), a build under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# New build trees are made for Ninja (as by run.sh, which then starts at once); a tree already
# configured keeps its generator.

echo "== Build and test"
CMAKE_GENERATOR=Ninja cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs"

echo "== Debian package: built twice alike, lintian, tried in a throw-away Debian 12 system"
# The suite has just run: the package builds skip their own run of it.
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" ./scripts/check-package.sh

echo "== Build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
CMAKE_GENERATOR=Ninja cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDMM_SANITIZE=ON -DDMM_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -j"$jobs"

echo "== Fuzz for a bounded time"
CC=clang CXX=clang++ CMAKE_GENERATOR=Ninja cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDMM_FUZZ=ON
cmake --build build-fuzz -j"$jobs" --target fuzzers
ctest --test-dir build-fuzz -j"$jobs"
