#!/usr/bin/env bash
# The corpus regression net: the hashes of every document, the console,
# standard error and the exit statuses over the shared COBOL corpus (three
# dialects, plain, -M and one -O document; bench/same_output.sh
# --corpus-only) against the list blessed in the repository.
#
#   corpus_hashes.sh VANTREL LIST REPO WORK          compare; print what changed
#   corpus_hashes.sh VANTREL LIST REPO WORK --bless  rewrite LIST
#
# The corpus is $VANTREL_CORPUS, or ../shared/corpus beside the repository.
# Exits 77 (skipped) when it is missing, or when it is not the corpus the
# list was blessed for (its files' fingerprint is the list's first entry).
set -euo pipefail
vantrel=$1
list=$2
repo=$3
work=$4
mode=${5:-compare}
export LC_ALL=C
corpus=${VANTREL_CORPUS:-$repo/../shared/corpus}
if [ ! -d "$corpus" ]; then
    echo "corpus-hashes: no corpus at $corpus (set VANTREL_CORPUS to its folder); SKIPPED"
    exit 77
fi
corpus=$(cd "$corpus" && pwd)
rm -rf "$work"
mkdir -p "$work"

fingerprint=$(cd "$corpus" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1)
if ! bash "$repo/bench/same_output.sh" "$vantrel" "$work/hashes" --work "$work/same" --corpus "$corpus" \
        --corpus-only 2>"$work/same_output.log"; then
    echo "corpus-hashes: bench/same_output.sh failed:"
    tail -n 20 "$work/same_output.log"
    exit 1
fi

if [ "$mode" = --bless ]; then
    {
        echo "# The output of vantrel over the shared corpus: bench/same_output.sh --corpus-only."
        echo "# Checked by the test corpus.hash_list; rewritten by scripts/bless-corpus."
        echo "# corpus $fingerprint"
        cat "$work/hashes"
    } >"$list"
    echo "corpus-hashes: $(wc -l <"$work/hashes") hashes blessed into $list"
    exit 0
fi

if [ ! -f "$list" ]; then
    echo "corpus-hashes: no blessed list $list; make one with scripts/bless-corpus"
    exit 1
fi
blessed=$(sed -n 's/^# corpus //p' "$list")
if [ "$blessed" != "$fingerprint" ]; then
    echo "corpus-hashes: the corpus at $corpus is not the one $list was blessed for"
    echo "corpus-hashes: (files fingerprint $fingerprint, blessed $blessed); SKIPPED"
    exit 77
fi
grep -v '^#' "$list" >"$work/blessed"
if cmp -s "$work/blessed" "$work/hashes"; then
    echo "corpus-hashes: $(wc -l <"$work/hashes") hashes as blessed"
    exit 0
fi
# Each entry is "hash  what  [tag]": report by what and tag.
awk '
    { hash = $1; sub(/^[^ ]+  /, ""); key = $0 }
    FNR == NR { blessed[key] = hash; next }
    { seen[key] = 1
      if (!(key in blessed)) print "new:     " key
      else if (blessed[key] != hash) print "changed: " key }
    END { for (key in blessed) if (!(key in seen)) print "gone:    " key }
' "$work/blessed" "$work/hashes" | sort -k2 >"$work/changes"
echo "corpus-hashes: $(wc -l <"$work/changes") entries differ from $list:"
head -n 200 "$work/changes"
[ "$(wc -l <"$work/changes")" -le 200 ] || echo "... (all in $work/changes)"
echo "corpus-hashes: if the change is meant, bless it with scripts/bless-corpus and say why in the commit"
exit 1
