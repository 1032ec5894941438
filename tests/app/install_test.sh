#!/usr/bin/env bash
# The program installed with cmake --install, run from the prefix on the offscreen
# platform: it starts and finds its libraries in the prefix, takes its panel file from
# the installed data folder and keeps its settings in the user's configuration folder;
# the same program in the build tree keeps both beside itself.
#   usage: install_test.sh install BUILD PREFIX | version PREFIX VERSION
#          | paths PREFIX | build-tree BINDIR
set -euo pipefail
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}
# The value of one line of --print-paths.
field() { sed -n "s/^$1: //p" <<<"$2"; }

case "$1" in
  install)
    rm -rf "$3"
    cmake --install "$2" --prefix "$3" >/dev/null
    ;;
  version)
    prefix=$2
    expect "--version" "$("$prefix/bin/qarn_test" --version)" "qarn_test $3"
    # From the prefix, not from the build tree's library folder.
    for program in qarn_test qarn_cli; do
      for lib in libqarn_wrapper.so libqarn_kernel.so; do
        found=$(ldd "$prefix/bin/$program" | awk -v lib="$lib" '$1 == lib { print $3 }')
        expect "$program links $lib" "$(readlink -f "$found")" \
          "$(readlink -f "$prefix/lib/qarn_test/$lib")"
      done
    done
    "$prefix/bin/qarn_emulator" --help >/dev/null || fail "qarn_emulator --help"
    ;;
  paths)
    prefix=$2
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/here" "$work/home"
    cd "$work/here"

    out=$(XDG_CONFIG_HOME="$work/xdg/conf" HOME="$work/home" "$prefix/bin/qarn_test" --print-paths)
    expect "panel file" "$(field "panel file" "$out")" "$prefix/share/qarn_test/test.uir"
    [ -f "$(field "panel file" "$out")" ] || fail "the panel file is not installed"
    expect "settings file" "$(field "settings file" "$out")" "$work/xdg/conf/qarn_test/qarntest.cfg"
    expect "working directory" "$(field "working directory" "$out")" "$work/here"
    # Made, private to the user, so that the first save finds its folder.
    expect "configuration folder" "$(stat -c %a "$work/xdg/conf/qarn_test")" 700

    out=$(env -u XDG_CONFIG_HOME HOME="$work/home" "$prefix/bin/qarn_test" --print-paths)
    expect "settings file without XDG_CONFIG_HOME" "$(field "settings file" "$out")" \
      "$work/home/.config/qarn_test/qarntest.cfg"
    [ -d "$work/home/.config/qarn_test" ] || fail "~/.config/qarn_test was not made"

    out=$(XDG_CONFIG_HOME=relative HOME="$work/home" "$prefix/bin/qarn_test" --print-paths)
    expect "settings file with a relative XDG_CONFIG_HOME" "$(field "settings file" "$out")" \
      "$work/home/.config/qarn_test/qarntest.cfg"
    [ ! -e "$work/here/relative" ] || fail "a relative XDG_CONFIG_HOME was made"
    ;;
  build-tree)
    bin=$(cd "$2" && pwd -P)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cd "$work"
    out=$(XDG_CONFIG_HOME="$work/xdg" "$bin/qarn_test" --print-paths)
    expect "panel file" "$(field "panel file" "$out")" "test.uir"
    expect "settings file" "$(field "settings file" "$out")" "$bin/qarntest.cfg"
    expect "working directory" "$(field "working directory" "$out")" "$bin"
    [ ! -e "$work/xdg" ] || fail "the build tree's program made a configuration folder"
    ;;
  *) echo "install_test.sh: unknown step '$1'" >&2; exit 2 ;;
esac
