#!/usr/bin/env python3
"""Fills the empty language columns of the translation file.

    scripts/fill-translations.py [--dictionaries DIR] [--languages CODE,...] [--replace] [--check] [FILE]

FILE is resources/Varnex.sil unless given. A key whose column of a language is empty gets, in this
order of preference:
  1. the key's line in DIR/<code>.overrides.tsv ("key<TAB>text"), for a key that needs another word
     than its English text's usual one;
  2. the English text's line in DIR/<code>.tsv ("English<TAB>text");
  3. the text that other keys with the same English text already have in the file (the most
     frequent one), so a new key whose English is already translated elsewhere needs no dictionary.
German texts already in the file are never replaced; with --replace every other filled column is
written again from 1 and 2 (a corrected dictionary reaches every key). Texts are in the file's
escaped form (a literal backslash-n for a line break), as the dictionaries are.
--languages limits the filling (and the listing) to the languages named.
The keys still without a text are listed per language; with --check nothing is written and the exit
code is 1 when any is left.

Language codes, in the order of the file's columns: en sl es pt fr hr sr it pl de ar zh_TW.
"""
import argparse
import collections
import os
import sys
import tempfile

CODES = ['en', 'sl', 'es', 'pt', 'fr', 'hr', 'sr', 'it', 'pl', 'de', 'ar', 'zh_TW']
GERMAN = CODES.index('de')


def read_pairs(path):
    """Lines "a<TAB>b" of a UTF-8 file as a dict; missing file: empty."""
    pairs = {}
    if not os.path.exists(path):
        return pairs
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            parts = line.split('\t')
            if len(parts) != 2:
                sys.exit(f'{path}:{number}: expected "text<TAB>translation"')
            pairs[parts[0]] = parts[1]
    return pairs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('file', nargs='?',
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'Varnex.sil'))
    parser.add_argument('--dictionaries', metavar='DIR')
    parser.add_argument('--languages', metavar='CODES', help='comma-separated codes; default all')
    parser.add_argument('--replace', action='store_true')
    parser.add_argument('--check', action='store_true')
    args = parser.parse_args()

    wanted = set(range(1, len(CODES)))
    if args.languages:
        unknown = [c for c in args.languages.split(',') if c not in CODES[1:]]
        if unknown:
            sys.exit(f'unknown language codes: {", ".join(unknown)}')
        wanted = {CODES.index(c) for c in args.languages.split(',')}

    with open(args.file, encoding='utf-8') as f:
        lines = f.read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()

    rows = []  # (line index, columns: key + 12 texts)
    for i, line in enumerate(lines):
        if line.startswith('#') or '\t' not in line:
            continue
        columns = line.split('\t')
        columns += [''] * (1 + len(CODES) - len(columns))
        rows.append((i, columns[:1 + len(CODES)]))

    # what the file itself already says for each English text
    known = [collections.defaultdict(collections.Counter) for _ in CODES]
    for _, columns in rows:
        english = columns[1]
        for lang in range(1, len(CODES)):
            if columns[1 + lang]:
                known[lang][english][columns[1 + lang]] += 1

    dictionaries = [{} for _ in CODES]
    overrides = [{} for _ in CODES]
    if args.dictionaries:
        for lang in range(1, len(CODES)):
            dictionaries[lang] = read_pairs(os.path.join(args.dictionaries, CODES[lang] + '.tsv'))
            overrides[lang] = read_pairs(os.path.join(args.dictionaries, CODES[lang] + '.overrides.tsv'))

    missing = collections.defaultdict(list)
    for i, columns in rows:
        key, english = columns[0], columns[1]
        for lang in sorted(wanted):
            current = columns[1 + lang]
            if current and (lang == GERMAN or not args.replace):
                continue
            text = overrides[lang].get(key) or dictionaries[lang].get(english)
            if not text and not current and known[lang][english]:
                text = known[lang][english].most_common(1)[0][0]
            if text:
                columns[1 + lang] = text
            elif not current and english:
                missing[CODES[lang]].append(key)
        lines[i] = '\t'.join(columns)

    for code, keys in missing.items():
        print(f'{code}: {len(keys)} keys without text, first: {", ".join(keys[:5])}', file=sys.stderr)
    if args.check:
        return 1 if missing else 0

    folder = os.path.dirname(os.path.abspath(args.file))
    with tempfile.NamedTemporaryFile('w', encoding='utf-8', dir=folder, delete=False, newline='\n') as out:
        out.write('\n'.join(lines) + '\n')
        temporary = out.name
    os.chmod(temporary, 0o644)
    os.replace(temporary, args.file)
    return 0


if __name__ == '__main__':
    sys.exit(main())
