#!/usr/bin/env bash
# Builds the benchmark (release) and runs it: the windows' statements timed in
# the program and in the bare sqlite3 shell, side by side (wall and CPU time),
# on bench-data/large.db (memberpos-initdb --large with a retail till's lines,
# bench/retail-bills.sql) and bench-data/million.db (that file grown to
# 1,000,000 members, bench/grow-million.sql), and the product search of sale
# mode "3" on bench-data/host.db (memberpos-initdb --host-demo grown to 20,000
# items, bench/grow-host.sql). The files are kept and reused while they are of
# the current schema and made by the same generators.
# Arguments go to memberpos-bench: --rounds N, --only large|million|startup, --show-sql.
#
# ./bench.sh --postgres [args]: the same on a PostgreSQL server against bare
# psql, on the databases large and million of a bench cluster kept in
# bench-data/pg (started for the run when it is not running, and then stopped
# at its end), each holding exactly the rows of large.db and million.db
# (memberpos-bench --copy-to-server), re-made when the file or the server
# schema or the copier changed.
set -euo pipefail
cd "$(dirname "$0")"

postgres=false
args=()
for a in "$@"; do
  if [ "$a" = "--postgres" ]; then postgres=true; else args+=("$a"); fi
done
set -- "${args[@]+"${args[@]}"}"

scripts/ensure-packages.sh cmake g++ make qt6-base-dev libqt6sql6-sqlite libpq-dev postgresql postgresql-contrib libgl-dev fonts-wqy-microhei \
  qt6-translations-l10n libsqlite3-dev sqlite3 xvfb xdotool x11-utils time

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMEMBERPOS_BENCH=ON -DMEMBERPOS_TESTS=OFF >/dev/null
if $postgres; then
  cmake --build build-bench -j2 --target memberpos-bench memberpos-initdb
else
  cmake --build build-bench -j1 --target memberpos-bench memberpos memberpos-initdb
fi

data=bench-data
mkdir -p "$data"
# The schema version the program reads and writes (PRAGMA user_version).
schema=$(sed -n 's/.*constexpr int Latest = \([0-9][0-9]*\);.*/\1/p' src/data/SchemaSteps.h)
large_stamp=$(cat src/data/schema*.sql src/data/ledger_opening.sql src/data/SchemaSteps.cpp \
  src/tools/DatabaseInitializer.cpp bench/retail-bills.sql | sha1sum | cut -d' ' -f1)
million_stamp=$(printf '%s\n' "$large_stamp" | cat - bench/grow-million.sql | sha1sum | cut -d' ' -f1)
host_stamp=$(cat src/data/host_schema.sql src/tools/DatabaseInitializer.cpp bench/grow-host.sql |
  sha1sum | cut -d' ' -f1)

# usable FILE STAMP: the file is there, of the current schema, from the same generators.
usable() {
  [ -f "$1" ] && [ -f "$1.stamp" ] && [ "$(cat "$1.stamp")" = "$2" ] &&
    [ "$(sqlite3 "$1" 'PRAGMA user_version')" = "$schema" ]
}

if ! usable "$data/large.db" "$large_stamp"; then
  echo "bench-data/large.db: being made (about half a minute)"
  rm -f "$data"/large.db* "$data"/million.db*
  ./build-bench/memberpos-initdb --large "$data/large.db.new"
  sqlite3 "$data/large.db.new" < bench/retail-bills.sql > /dev/null
  mv "$data/large.db.new" "$data/large.db"
  echo "$large_stamp" > "$data/large.db.stamp"
fi
if ! usable "$data/million.db" "$million_stamp"; then
  echo "bench-data/million.db: being made from large.db (about a minute)"
  rm -f "$data"/million.db*
  sqlite3 "$data/large.db" "VACUUM INTO '$data/million.db.new'"
  sqlite3 "$data/million.db.new" < bench/grow-million.sql > /dev/null
  mv "$data/million.db.new" "$data/million.db"
  echo "$million_stamp" > "$data/million.db.stamp"
fi
if ! [ -f "$data/host.db" ] || [ "$(cat "$data/host.db.stamp" 2>/dev/null)" != "$host_stamp" ]; then
  echo "bench-data/host.db: being made (a few seconds)"
  rm -f "$data"/host.db*
  ./build-bench/memberpos-initdb --host-demo "$data/host.db.new"
  sqlite3 "$data/host.db.new" < bench/grow-host.sql > /dev/null
  mv "$data/host.db.new" "$data/host.db"
  echo "$host_stamp" > "$data/host.db.stamp"
fi

if ! $postgres; then
  exec ./build-bench/bench/memberpos-bench --data "$data" --program build-bench/memberpos "$@"
fi

# The bench cluster: its data directory kept between runs, a Unix socket in
# bench-data/pg only, the server's default durability (fsync and synchronous
# commit on: a commit is as durable as the file's synchronous=FULL).
pg="$PWD/$data/pg"
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "没有找到 PostgreSQL 服务器程序 (initdb)" >&2; exit 1; }
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u postgres --)
fi
mkdir -p "$pg"
[ "$(id -u)" -eq 0 ] && chown postgres: "$pg"
if ! [ -f "$pg/data/PG_VERSION" ]; then
  echo "bench-data/pg: a new cluster"
  rm -rf "$pg/data"
  "${as_owner[@]}" "$bin/initdb" -D "$pg/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 \
    >"$pg/initdb.log" 2>&1 || { cat "$pg/initdb.log" >&2; exit 1; }
fi
started=false
if ! "${as_owner[@]}" "$bin/pg_ctl" -D "$pg/data" status >/dev/null 2>&1; then
  "${as_owner[@]}" "$bin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 120 \
    -o "-k $pg -c listen_addresses=''" start >/dev/null || { tail -20 "$pg/server.log" >&2; exit 1; }
  started=true
fi
stop_cluster() {
  if $started; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
}
trap stop_cluster EXIT
server="host=$pg user=postgres"

# A server database is re-made when the file, the server schema or the copier changed.
for name in large million; do
  stamp=$(cat "$data/$name.db.stamp" src/data/pg/*.sql bench/ServerCopy.cpp | sha1sum | cut -d' ' -f1)
  exists=$(psql -X -tA -d "$server dbname=postgres" -c "SELECT 1 FROM pg_database WHERE datname = '$name'")
  if [ "$exists" != 1 ] || [ "$(cat "$pg/$name.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "server database $name: being copied from $data/$name.db"
    rm -f "$pg/$name.stamp"
    psql -X -q -v ON_ERROR_STOP=1 -d "$server dbname=postgres" -c "SET client_min_messages = warning" \
      -c "DROP DATABASE IF EXISTS $name" -c "CREATE DATABASE $name"
    ./build-bench/bench/memberpos-bench --copy-to-server "$data/$name.db" "$server dbname=$name"
    echo "$stamp" > "$pg/$name.stamp"
  fi
done

./build-bench/bench/memberpos-bench --server "$server" "$@"
