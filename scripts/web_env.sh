# scripts/web_env.sh: the environment Debian's emscripten needs, for the scripts of the browser
# build to source (a second sourcing changes nothing).
# shellcheck shell=bash

# emcc, em++ and em-config run "python3" from PATH, and a version manager's shim there (pyenv's)
# costs a few tenths of a second a call: thousands of calls in the libraries' configure checks.
# Debian's own python is the one the package is made for.
if [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi

# The JavaScript optimiser needs Debian's node-acorn, in /usr/share/nodejs, where a node that is
# not Debian's own does not look.
case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} ;;
esac

# From node 18 on, node's own fetch breaks the loading of an Emscripten 3.1.6 module under node;
# a node that does not know the option has no fetch to turn off.
case " ${NODE_OPTIONS:-} " in
    *" --no-experimental-fetch "*) ;;
    *)
        if node --no-experimental-fetch -e '' 2>/dev/null; then
            export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
        fi
        ;;
esac
