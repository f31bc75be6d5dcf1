#!/bin/sh
# Installs the packages of tools/packages.txt that are not installed yet.
# Idempotent: with everything present it changes nothing and needs no network.
set -e
here=$(dirname "$0")
missing=""
for p in $(grep -v '^#' "$here/packages.txt"); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q </dev/null
# With recommended packages: Wine's fonts and X extensions come that way, and
# the windows' text and the screenshots need them.
$sudo apt-get install -y -q $missing </dev/null
