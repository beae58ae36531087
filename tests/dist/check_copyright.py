#!/usr/bin/env python3
"""The installed copyright as Debian's machine-readable format 1.0 (DEP-5) wants it: it parses
strictly, no file pattern is claimed twice, every licence named is given with its text, and
every licence paragraph is named somewhere. Prints each problem; exits 1 when there is one.

    check_copyright.py COPYRIGHT
"""
import sys
import warnings

from debian import copyright as dep5


def named_licences(synopsis):
    """The short names of a licence expression, such as 'GPL-2+ and GPL-2+ with X exception'."""
    names, current = [], []
    for word in synopsis.replace(",", " ").split():
        if word in ("and", "or") and not (current and current[-1] == "with"):
            names.append(" ".join(current))
            current = []
        else:
            current.append(word)
    return names + [" ".join(current)] if current else names


def problems_of(path):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # the parser warns of what it would let pass
        try:
            with open(path, encoding="utf-8") as file:
                document = dep5.Copyright(file, strict=True)
        except (dep5.Error, dep5.NotMachineReadableError, Warning, ValueError) as error:
            return [f"does not parse: {error}"]
    problems, texts, named = [], {}, set()
    for paragraph in document.all_license_paragraphs():
        name = paragraph.license.synopsis
        if name in texts:
            problems.append(f"the licence {name} is given twice")
        if not paragraph.license.text.strip():
            problems.append(f"the licence paragraph {name} has no text")
        texts[name] = texts.get(name) or paragraph.license.text.strip()
    header = document.header
    uses = [("the header", header.license)] if header.license else []
    seen = {}
    for paragraph in document.all_files_paragraphs():
        for pattern in paragraph.files:
            if pattern in seen:
                problems.append(f"the pattern {pattern} is claimed twice")
            seen[pattern] = True
        if not paragraph.copyright:
            problems.append(f"Files: {' '.join(paragraph.files)} has no Copyright")
        uses.append((f"Files: {' '.join(paragraph.files)}", paragraph.license))
    for where, licence in uses:
        for name in named_licences(licence.synopsis):
            named.add(name)
            if not licence.text.strip() and not texts.get(name):
                problems.append(f"{where} names the licence {name}, which has no text")
    for name in texts:
        if name not in named:
            problems.append(f"the licence paragraph {name} is named nowhere")
    return problems


def main():
    problems = problems_of(sys.argv[1])
    for problem in problems:
        print(f"{sys.argv[1]}: {problem}")
    if not problems:
        print(f"{sys.argv[1]}: machine-readable copyright, every licence with its text")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
