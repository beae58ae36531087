#!/usr/bin/env bash
# The launchers' preparation of the game folder (tools/seed-game-folder): shipped levels are
# seeded once and never overwrite, bring back or double a player's file, even in a folder of
# thousands of files, nor when launchers run at once or one is killed; a broken environment gets
# one clear line naming the folder and VORPELIX_HOME.
#   seed_game_folder_test.sh SOURCE_FOLDER
set -uo pipefail
source_folder=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# Copies, so that another user can run them whatever the rights on the way to the checkout.
mkdir "$work/shipped"
cp "$source_folder/tools/seed-game-folder" "$work/shipped/"
cp -r "$source_folder/levels" "$work/shipped/"
chmod -R a+rX "$work/shipped"
seed=$work/shipped/seed-game-folder
levels=$work/shipped/levels
failures=0

check() { # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

run_seed() { # folder; prints nothing, keeps stdout and stderr in $work/out and $work/err
  VORPELIX_HOME=$1 "$seed" "$levels" >"$work/out" 2>"$work/err"
}

# A player's edited shipped level among 5 000 other files stays as the player left it.
folder=$work/crowded
mkdir -p "$folder"
run_seed "$folder"
check "the first start seeds every shipped level" \
  test "$(ls "$folder" | grep -c '\.vrx$')" -eq "$(ls "$levels" | grep -c '\.vrx$')"
check "the folder is printed" test "$(cat "$work/out")" = "$folder"
printf 'edited by the player\r\n' >"$folder/avoin.vrx"
(cd "$folder" && for i in $(seq 1 5000); do : >"extra$i.txt"; done)
for round in 1 2 3 4 5; do run_seed "$folder"; done
check "an edited level survives five starts in a folder of 5 000 files" \
  test "$(cat "$folder/avoin.vrx")" = $'edited by the player\r'

# A level in another letter case counts as the shipped one; a deleted one stays deleted.
mv "$folder/metsa.vrx" "$folder/METSA.VRX"
rm "$folder/kivikko.vrx"
run_seed "$folder"
check "METSA.VRX keeps metsa.vrx from being seeded beside it" test ! -e "$folder/metsa.vrx"
check "a deleted shipped level is not brought back" test ! -e "$folder/kivikko.vrx"
rm "$folder/METSA.VRX"
run_seed "$folder"
check "nor is one deleted after a rename" test ! -e "$folder/metsa.vrx"

# A folder seeded before the list existed: its levels count as seeded from now on.
folder=$work/older
mkdir -p "$folder"
cp "$levels/avoin.vrx" "$folder/"
run_seed "$folder"
rm "$folder/avoin.vrx"
run_seed "$folder"
check "a level present before the list is listed and not brought back" test ! -e "$folder/avoin.vrx"
check "the player's scores are never overwritten" test -s "$folder/vorpelix.scr"

# Broken environments: status 1 and one line naming the folder and the variable.
expect_refusal() { # description, expected text, then the environment to run with
  local what=$1 expected=$2
  shift 2
  env "$@" "$seed" "$levels" >"$work/out" 2>"$work/err"
  local status=$?
  check "$what: status 1" test "$status" -eq 1
  check "$what: one line" test "$(wc -l <"$work/err")" -eq 1
  check "$what: says '$expected'" grep -qF -- "$expected" "$work/err"
  check "$what: names the variable" grep -qE 'VORPELIX_HOME' "$work/err"
  check "$what: no shell words" bash -c "! grep -qiE 'unbound|invalid option|line [0-9]' '$work/err'"
}
expect_refusal "HOME unset" "neither VORPELIX_HOME nor HOME is set" -u HOME -u VORPELIX_HOME -u XDG_DATA_HOME
expect_refusal "VORPELIX_HOME=-x" "'-x' is not a full path" VORPELIX_HOME=-x
expect_refusal "a literal ~" "begins with a ~" "VORPELIX_HOME=~/games"
expect_refusal "a trailing line break" "line break" "VORPELIX_HOME=$work/nl
"
ln -s "$work/nowhere" "$work/dangling"
expect_refusal "a dangling link" "does not exist" "VORPELIX_HOME=$work/dangling"
: >"$work/plainfile"
expect_refusal "a file in place of the folder" "is not a folder" "VORPELIX_HOME=$work/plainfile"
# Names longer than the system allows, in all or in one part: nothing is made on the way.
deep=$work/deep
for i in $(seq 21); do deep=$deep/$(printf 'a%.0s' $(seq 200)); done
expect_refusal "a name of ${#deep} bytes" "name is too long" "VORPELIX_HOME=$deep"
check "a name too long makes no folder" test ! -e "$work/deep"
expect_refusal "a part of 300 bytes" "name is too long" "VORPELIX_HOME=$work/deep/x/$(printf 'b%.0s' $(seq 300))"
check "a part too long makes no folder" test ! -e "$work/deep"
if [ "$(id -u)" -ne 0 ] || command -v setpriv >/dev/null; then
  mkdir -p "$work/lockedhome"
  chmod 0555 "$work/lockedhome"
  as_user=()
  [ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod o+rx "$work"
  "${as_user[@]}" env -u VORPELIX_HOME -u XDG_DATA_HOME HOME="$work/lockedhome" "$seed" "$levels" \
    >"$work/out" 2>"$work/err"
  check "an unwritable HOME: status 1" test $? -eq 1
  check "an unwritable HOME: one line naming the folder and VORPELIX_HOME" \
    grep -qE "cannot create the game folder '$work/lockedhome/.local/share/vorpelix'.*VORPELIX_HOME" "$work/err"
fi

# Every shipped level in the folder as shipped, and each listed once as seeded.
seeded_whole() { # folder
  local entry
  for entry in "$levels"/*.vrx; do
    cmp -s "$entry" "$1/${entry##*/}" || return 1
  done
  [ "$(sort "$1/.vorpelix-seeded" | uniq -d)" = "" ] &&
    [ "$(wc -l <"$1/.vorpelix-seeded")" -eq "$(ls "$levels" | grep -c '\.vrx$')" ]
}

# Killed while copying the third level (a copying tool that kills its launcher, as a closed
# terminal or a power cut would, after starting its output): the next start puts every level
# there whole.
mkdir -p "$work/killer"
cat >"$work/killer/cp" <<'SHIM'
#!/usr/bin/env bash
read -r copies <"$COPY_COUNT" || copies=0
echo $((copies + 1)) >"$COPY_COUNT"
if [ "$copies" -eq 2 ]; then
  [ "${0##*/}" = cp ] && : >"${@: -1}" # the output begun (cat's is its redirection)
  kill -KILL "$PPID"
  exit 1
fi
exec "/usr/bin/${0##*/}" "$@"
SHIM
chmod +x "$work/killer/cp"
ln -s cp "$work/killer/cat"
folder=$work/killed
echo 0 >"$work/copies"
(COPY_COUNT=$work/copies PATH="$work/killer:$PATH" VORPELIX_HOME=$folder "$seed" "$levels") >/dev/null 2>&1
check "the launcher was killed during its third copy" test "$(cat "$work/copies")" -eq 3
run_seed "$folder"
check "after a kill during the first seeding, the next start has every level whole" seeded_whole "$folder"

# Five launchers at once on new folders, five times: each succeeds without a word, and the
# folder is seeded once.
for round in 1 2 3 4 5; do
  folder=$work/crowd$round
  for launcher in 1 2 3 4 5; do
    VORPELIX_HOME=$folder "$seed" "$levels" >"$work/out$launcher" 2>"$work/err$launcher" &
  done
  all_well=true
  for launcher in 1 2 3 4 5; do
    wait -n || all_well=false
  done
  check "five launchers at once (round $round): all succeed" $all_well
  check "five launchers at once (round $round): nothing said" bash -c "! cat '$work'/err? | grep -q ."
  check "five launchers at once (round $round): seeded once, every level whole" seeded_whole "$folder"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
