# Shared environment of the build, test and run commands. Sourced, not run.
export CORVANE_CACHE="${CORVANE_CACHE:-$HOME/.cache/corvane}"
export WINEPREFIX="${WINEPREFIX:-$CORVANE_CACHE/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs: the program needs neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
mkdir -p "$CORVANE_CACHE"
