#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Writes seed export files for fuzz_exchange into DIR: a sound export file of
# the sample designs and crafted variants of it, with small pages so that
# mutations reach every part. Usage: fuzz/exchange/seeds.sh BUILD DIR
set -euo pipefail
build=$(cd "$1" && pwd)
dir=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$build/tools/velmor-store/velmor-store"
(cd "$work" && "$store" create >/dev/null && "$store" load "$root/samples/store.json" >/dev/null)
# The sample's first two designs as an export file.
(cd "$work" && "$store" --file sound.tps create >/dev/null)
sqlite3 "$work/sound.tps" "ATTACH '$work/VELMOR1.TPS' AS s;
  INSERT INTO E_Design SELECT * FROM s.Layouts WHERE DESIGNNUMBER <= 2;
  INSERT INTO E_Content SELECT * FROM s.Contents WHERE DESIGNNUMBER <= 2;
  DETACH s; PRAGMA page_size = 512; VACUUM;"
cp "$work/sound.tps" "$dir/sound.tps"
craft() {
  cp "$work/sound.tps" "$dir/$1.tps"
  sqlite3 "$dir/$1.tps" "$2"
}
craft trigger "CREATE TABLE ran(x); CREATE TRIGGER t AFTER INSERT ON E_Design BEGIN INSERT INTO ran VALUES(1); END"
craft view "CREATE VIEW endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"
craft generated "ALTER TABLE E_Content ADD COLUMN g INTEGER GENERATED ALWAYS AS (1) VIRTUAL"
craft textnumber "UPDATE E_Design SET DESIGNNUMBER = 'one' WHERE DESIGNNUMBER = 1"
craft nokey "DROP INDEX \"E_Design:DesignNumberKey\""
ls -l "$dir"
