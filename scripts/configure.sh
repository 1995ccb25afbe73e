# Sourced by the build scripts, from the top folder: configure DIR [CMAKE OPTIONS...] configures
# the build folder DIR, with Ninja when it is installed (a folder keeps the generator it was
# first configured with). Every build treats a warning in the project's own targets as an
# error (-Werror through CMAKE_COMPILE_WARNING_AS_ERROR; Qt's and GoogleTest's headers come in as
# system headers and are not checked).
configure() {
  local dir="$1"
  shift
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  [ -f "$dir/CMakeCache.txt" ] && generator=()
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
}
