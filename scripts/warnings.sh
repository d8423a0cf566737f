# scripts/warnings.sh: the one place that decides whether compiler warnings are fatal: in CI (CI
# set in the environment) they are, elsewhere they are reported only. Source it, and pass
# "$FOURFALL_WERROR_OPTION" to every configure of the project.
# shellcheck shell=bash
# shellcheck disable=SC2034  # read by the scripts that source this file
if [ -n "${CI:-}" ]; then
    FOURFALL_WERROR_OPTION=-DFOURFALL_WERROR=ON
else
    FOURFALL_WERROR_OPTION=-DFOURFALL_WERROR=OFF
fi
