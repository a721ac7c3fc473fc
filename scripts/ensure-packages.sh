#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "安装缺少的软件包 (第一次可能要几分钟): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
echo "更新软件包列表…"
$sudo_cmd apt-get update -q
# apt's own lines show the progress: each package as it is fetched, unpacked
# and set up.
$sudo_cmd apt-get install -y "${missing[@]}"
echo "软件包已安装。"
