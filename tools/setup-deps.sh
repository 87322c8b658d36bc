#!/usr/bin/env bash
# Installs what one stage of the work needs, when it is missing:
#   build  a C++20 compiler, CMake and python3: all that building and running
#          the program asks for (make run); and Graphviz's library with
#          pkg-config, for --draw, and expat, for --network's GraphML reader,
#          where apt-get can install them (the program builds without them,
#          without --draw or without GraphML)
#   test   the build's needs and what the tests use: Ninja, GoogleTest,
#          Google Benchmark, tmux, strace, unshare, and the independent readers
#          of the output files (dbfread, networkx, igraph, GDAL's ogrinfo, a
#          headless browser, an image reader and a PDF renderer for the
#          historiograph)
#   check  the test's needs and clang with its runtime libraries, for the fuzz
#          targets and the second compiler's builds
# Installs Debian packages with apt-get, as root or through sudo.
set -euo pipefail
stage=${1:-test}
build_packages=(cmake g++ python3)
drawing_packages=(pkg-config libgraphviz-dev)
graphml_packages=(libexpat1-dev)
test_packages=(ninja-build libgtest-dev libbenchmark-dev tmux strace util-linux
               python3-dbfread python3-networkx python3-igraph gdal-bin chromium python3-pil
               poppler-utils)
check_packages=(clang libclang-rt-dev)

missing=()
optional=()  # installed when possible; the build goes on without them
case "$stage" in
  build)
    # Tools already on the path do, wherever they came from.
    command -v cmake >/dev/null || missing+=(cmake)
    command -v c++ >/dev/null || command -v g++ >/dev/null || command -v clang++ >/dev/null ||
      missing+=(g++)
    command -v python3 >/dev/null || missing+=(python3)
    # Graphviz is optional here: where it cannot be installed the program is
    # built without --draw rather than not at all.
    if ! { command -v pkg-config >/dev/null && pkg-config --exists libgvc libcgraph; }; then
      optional+=("${drawing_packages[@]}")
    fi
    dpkg -s libexpat1-dev >/dev/null 2>&1 || optional+=("${graphml_packages[@]}")
    ;;
  test | check)
    packages=("${build_packages[@]}" "${drawing_packages[@]}" "${graphml_packages[@]}"
              "${test_packages[@]}")
    [ "$stage" = check ] && packages+=("${check_packages[@]}")
    for p in "${packages[@]}"; do
      dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    ;;
  *)
    echo "usage: $0 build|test|check" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

if [ ${#optional[@]} -gt 0 ]; then
  if command -v apt-get >/dev/null &&
     echo "installing: ${optional[*]}" &&
     $SUDO apt-get update -qq &&
     DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${optional[@]}"; then
    :
  else
    echo "not installed: ${optional[*]}: building without --draw or GraphML" >&2
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  if ! command -v apt-get >/dev/null; then
    echo "missing, and no apt-get to install them: ${missing[*]}" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
