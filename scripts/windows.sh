#!/usr/bin/env bash
# Cross-builds Trelvane for 64-bit Windows on Debian 12 and tests it under Wine.
#
#   bash scripts/windows.sh [deps [cli]|cli|all]
#
#   deps  the cross compiler, Wine and the three libraries built from Debian's own sources
#         (SQLite, Qt base, QScintilla) into the cache, nothing else; "deps cli" those of cli;
#   cli   Qt's Core alone and SQLite, then trelvane-cli and the core, store and command-line
#         suites, run under Wine (the short build, for CI);
#   all   (the default) everything: both programs, every suite that runs without a window,
#         the window under Wine and Xvfb, and the zip.
#
# The libraries are built once into TRELVANE_WINDOWS_CACHE (~/.cache/trelvane-windows), one
# folder per library and version, and reused by later runs. Each step's time and the load
# during it are appended to <cache>/times.txt.
set -euo pipefail

# Runs a step, timing it and noting the machine's load before and after.
step() {
  local name=$1
  shift
  local load0 start end
  load0=$(cut -d' ' -f1 /proc/loadavg)
  start=$(date +%s)
  echo "windows: $name"
  "$@"
  end=$(date +%s)
  printf '%s\t%s\t%ss\tload %s..%s\n' "$(date -u +%FT%TZ)" "$name" "$((end - start))" \
    "$load0" "$(cut -d' ' -f1 /proc/loadavg)" | tee -a "$times"
}

install_packages() {
  local packages=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
    cmake ninja-build perl python3 dpkg-dev tcl zip unzip xz-utils locales
    qt6-base-dev qt6-base-dev-tools googletest sqlite3
    xvfb xauth x11-utils imagemagick fonts-wine fonts-dejavu-core clang-format
  )
  local missing=() p
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "windows: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.cp1251$'; then
    $SUDO localedef -c -i ru_RU -f CP1251 ru_RU.CP1251 >/dev/null 2>&1 || true
  fi
}

# deb-src lines for the machine's own Debian archives of bookworm, read from its sources
# (one-line and deb822 forms); deb.debian.org when it names none.
source_lines() {
  local f
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '$1 == "deb" { uri = $2; if (uri ~ /^\[/) uri = $3; print uri }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; FS = "\n" }
           { uris = ""; suites = "" }
           { for (i = 1; i <= NF; i++) {
               if ($i ~ /^URIs:/) uris = substr($i, 6)
               if ($i ~ /^Suites:/) suites = substr($i, 8) } }
           suites ~ /(^| )bookworm( |$)/ { n = split(uris, u, " "); for (j = 1; j <= n; j++) print u[j] }' "$f"
    done
  } | grep -E '/debian/?$' | sort -u | sed 's|/*$||; s|^\(.*\)$|deb-src \1 bookworm main|'
}

# apt's source download with a private list and private state: the machine's own apt
# configuration and package lists are left as they are.
fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/parts" "$cache/src"
  local lines
  lines=$(source_lines)
  [ -n "$lines" ] || lines="deb-src http://deb.debian.org/debian bookworm main"
  printf '%s\n' "$lines" >"$apt/sources.list"
  local opts=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1")
  local need=0 name
  for name in qt6-base qscintilla2 sqlite3; do
    [ -f "$cache/src/$name.dir" ] || need=1
  done
  [ $need = 1 ] || return 0
  apt-get "${opts[@]}" update -qq
  for name in qt6-base qscintilla2 sqlite3; do
    [ -f "$cache/src/$name.dir" ] && continue
    (cd "$cache/src" && apt-get "${opts[@]}" source -qq "$name" >/dev/null)
    local dir
    dir=$(cd "$cache/src" && ls -d "$name"-*/ | head -1)
    echo "$cache/src/${dir%/}" >"$cache/src/$name.dir"
  done
}

src_dir() { cat "$cache/src/$1.dir"; }
# The upstream version a Debian source folder holds (qt6-base-6.4.2+dfsg -> 6.4.2).
upstream_version() { basename "$(src_dir "$1")" | sed "s/^$1-//; s/[+~].*//"; }

# The compile-time options Debian builds its SQLite with (column metadata, URIs, rowid in
# views...), read from its debian/rules, so that the store behaves on Windows as on Linux.
sqlite_options() {
  sed -n '/^export CFLAGS += /,/[^\\]$/p' "$(src_dir sqlite3)/debian/rules" |
    grep -o -- '-DSQLITE_[A-Za-z0-9_]*\(=[0-9]*\)\?' | tr '\n' ' '
}

# SQLite: the amalgamation made from the source tree by its own makefile on the build
# machine, compiled for Windows as sqlite3.dll with its import library, and the sqlite3 shell
# (the tests' second process holding a store). .done holds the options it was built with.
build_sqlite() {
  local prefix=$1
  local options
  options=$(sqlite_options)
  [ "$(cat "$prefix/.done" 2>/dev/null)" = "$options" ] && return 0
  local work=$cache/work/sqlite
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix/bin" "$prefix/lib" "$prefix/include"
  # The options go in at configure time too: some (UPDATE ... LIMIT) shape the generated parser.
  (cd "$work" && CFLAGS="-O2 $options" "$(src_dir sqlite3)/configure" --disable-tcl >/dev/null &&
    nice -n 19 make -s sqlite3.c shell.c >/dev/null)
  local flags
  read -r -a flags <<<"-O2 $options"
  nice -n 19 $triple-gcc-posix "${flags[@]}" -shared -o "$prefix/bin/sqlite3.dll" \
    "$work/sqlite3.c" -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
  nice -n 19 $triple-gcc-posix -O2 -municode -DSQLITE_SHELL_IS_UTF8=0 -o "$prefix/bin/sqlite3.exe" \
    "$work/shell.c" -I"$work" -L"$prefix/lib" -lsqlite3 2>/dev/null ||
    nice -n 19 $triple-gcc-posix -O2 -o "$prefix/bin/sqlite3.exe" "$work/shell.c" -I"$work" \
      -L"$prefix/lib" -lsqlite3
  cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$prefix/include/"
  cp "$(src_dir sqlite3)/LICENSE.md" "$prefix/LICENSE.md" 2>/dev/null ||
    printf '%s\n' "The author disclaims copyright to this source code. In place of a legal" \
      "notice, here is a blessing: May you do good and not evil. May you find forgiveness" \
      "for yourself and forgive others. May you share freely, never taking more than you give." \
      >"$prefix/LICENSE.md"
  echo "$options" >"$prefix/.done"
}

# Qt base for Windows with Debian's own Qt as the host tools (moc, rcc, uic). $2 = core: the
# Core module alone, for the command line.
build_qt() {
  local prefix=$1 what=$2
  [ -f "$prefix/.done" ] && return 0
  # The build folder is kept until the install: a run stopped part way goes on where it was.
  local work=$cache/work/qtbase-$what
  rm -rf "$prefix"
  mkdir -p "$work"
  local features=(
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_testlib=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF
    -DINPUT_opengl=no -DFEATURE_tabletevent=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_libjpeg=OFF
    -DFEATURE_sql_sqlite=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF
  )
  if [ "$what" = core ]; then
    features+=(-DFEATURE_gui=OFF -DFEATURE_widgets=OFF -DFEATURE_printsupport=OFF)
  else
    features+=(-DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_printsupport=ON)
  fi
  nice -n 19 cmake -S "$(src_dir qt6-base)" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_GENERATE_SBOM=OFF "${features[@]}" >"$work/configure.log" 2>&1 ||
    {
      tail -40 "$work/configure.log"
      return 1
    }
  nice -n 19 cmake --build "$work" -j"$jobs" >"$work/build.log" 2>&1 ||
    {
      grep -m5 -B2 -A10 'error' "$work/build.log"
      return 1
    }
  nice -n 19 cmake --install "$work" >/dev/null
  cp "$(src_dir qt6-base)/LICENSES/LGPL-3.0-only.txt" "$prefix/LICENSE.LGPL3" 2>/dev/null ||
    cp "$(src_dir qt6-base)"/LICENSE.LGPL3 "$prefix/LICENSE.LGPL3" 2>/dev/null || true
  cp "$(src_dir qt6-base)/LICENSES/GPL-3.0-only.txt" "$prefix/LICENSE.GPL3" 2>/dev/null ||
    cp "$(src_dir qt6-base)"/LICENSE.GPL3 "$prefix/LICENSE.GPL3" 2>/dev/null || true
  touch "$prefix/.done"
  rm -rf "$work"
}

# QScintilla's library from its Debian source, with a small CMake project of ours
# (cmake/qscintilla) built against the cross-built Qt.
build_qscintilla() {
  local prefix=$1 qt=$2
  [ -f "$prefix/.done" ] && return 0
  local work=$cache/work/qscintilla
  rm -rf "$work" "$prefix"
  nice -n 19 cmake -S "$root/cmake/qscintilla" -B "$work" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQSCINTILLA_SOURCE="$(src_dir qscintilla2)" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  nice -n 19 cmake --build "$work" -j"$jobs" >"$cache/work/qscintilla.log" 2>&1 ||
    {
      grep -m5 -A10 error "$cache/work/qscintilla.log"
      return 1
    }
  cmake --install "$work" >/dev/null
  cp "$(src_dir qscintilla2)/LICENSE" "$prefix/LICENSE.GPL3"
  touch "$prefix/.done"
  rm -rf "$work"
}

# GoogleTest from Debian's own source in /usr/src/googletest, for the test programs.
build_gtest() {
  local prefix=$1
  [ -f "$prefix/.done" ] && return 0
  local work=$cache/work/googletest
  rm -rf "$work" "$prefix"
  nice -n 19 cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  nice -n 19 cmake --build "$work" -j"$jobs" >/dev/null
  cmake --install "$work" >/dev/null
  touch "$prefix/.done"
  rm -rf "$work"
}

# A Wine prefix of our own, made once: the tests and the window run in it, never in the
# user's own ~/.wine. Gecko and Mono are not wanted (nothing here shows HTML or runs .NET).
make_wineprefix() {
  [ -f "$WINEPREFIX/.done" ] && return 0
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.done"
}

# Trelvane itself with the same CMake project; $1 = ON builds the window too.
build_trelvane() {
  local window=$1 prefixes=$2
  nice -n 19 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixes" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DTRELVANE_WINDOW="$window" -DTRELVANE_TESTS=ON -DTRELVANE_WERROR=ON >"$cache/work/configure-trelvane.log" 2>&1 ||
    {
      tail -30 "$cache/work/configure-trelvane.log"
      return 1
    }
  nice -n 19 cmake --build "$build" -j"$jobs"
}

# Every suite that needs no window, each test program run by Wine (the toolchain's emulator),
# but those tests/wine_excluded.txt lists with their reasons. The sqlite3 shell the store suites
# start as their second process is found on Wine's PATH. Wine takes its ANSI code page from the
# locale it starts in: CP1251, as on a Russian Windows.
run_tests() {
  local excluded
  excluded=$(grep -v '^#' "$root/tests/wine_excluded.txt" | awk 'NF { printf "%s^%s$", sep, $1; sep = "|" }')
  LC_ALL=ru_RU.CP1251 WINEPATH=$(winepath -w "$build/bin") nice -n 19 ctest --test-dir "$build" \
    --output-on-failure -j"$jobs" -E "$excluded" "$@"
}

# Everything runs from here, once the whole file has been read: editing the script while it
# runs (a long Qt build) cannot change what the running copy does.
main() {
  cd "$(dirname "$0")/.."
  root=$PWD
  mode=${1:-all}
  deps_only=false
  if [ "$mode" = deps ]; then
    deps_only=true
    mode=${2:-all}
  fi
  case $mode in cli | all) ;; *)
    echo "usage: $0 [deps [cli]|cli|all]" >&2
    exit 2
    ;;
  esac

  cache=${TRELVANE_WINDOWS_CACHE:-$HOME/.cache/trelvane-windows}
  build=${TRELVANE_WINDOWS_BUILD:-$root/build-windows}
  toolchain=$root/cmake/mingw-w64-x86_64.cmake
  triple=x86_64-w64-mingw32
  jobs=$(nproc)
  mkdir -p "$cache"
  times=$cache/times.txt

  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

  export WINEPREFIX=${TRELVANE_WINEPREFIX:-$cache/wineprefix}
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="

  step "packages" install_packages
  step "sources" fetch_sources
  sqlite_prefix=$cache/sqlite-$(upstream_version sqlite3)
  step "sqlite $(upstream_version sqlite3)" build_sqlite "$sqlite_prefix"
  qt_version=$(upstream_version qt6-base)
  if [ "$mode" = cli ]; then
    qt_prefix=$cache/qtbase-core-$qt_version
    step "qtbase core $qt_version" build_qt "$qt_prefix" core
  else
    qt_prefix=$cache/qtbase-$qt_version
    step "qtbase $qt_version" build_qt "$qt_prefix" full
    qsci_prefix=$cache/qscintilla-$(upstream_version qscintilla2)
    step "qscintilla $(upstream_version qscintilla2)" build_qscintilla "$qsci_prefix" "$qt_prefix"
  fi
  gtest_prefix=$cache/googletest-$(dpkg-query -W -f='${Version}' googletest | sed 's/-.*//')
  step "googletest" build_gtest "$gtest_prefix"
  step "wine prefix" make_wineprefix
  $deps_only && exit 0

  mkdir -p "$cache/work"
  if [ "$mode" = cli ]; then
    step "trelvane (command line)" build_trelvane OFF "$qt_prefix;$sqlite_prefix;$gtest_prefix"
  else
    step "trelvane" build_trelvane ON "$qt_prefix;$sqlite_prefix;$gtest_prefix;$qsci_prefix"
  fi
  step "tests under wine" run_tests
  if [ "$mode" = all ]; then
    step "zip" cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
    ls "$build/package"/*.zip
  fi
}

main "$@"
exit
