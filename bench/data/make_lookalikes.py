#!/usr/bin/env python3
"""Writes generated_lookalikes.txt: look-alike names of the shipped protected
domains, the way phishing kits make them, for measuring the name checks.

Each line is: look-alike name, TAB, the domain it imitates, TAB, the family.
The families and their word lists are written here independently of the
scanner's own tables (some words are in the scanner's action-word table,
others are not), so that the figures show what the check misses too. The
seed is fixed: the same list comes out every time.

    python3 bench/data/make_lookalikes.py
"""
import json
import pathlib
import random

HERE = pathlib.Path(__file__).resolve().parent
SHIPPED = HERE.parent.parent / "resources" / "protected_domains.json"
OUT = HERE / "generated_lookalikes.txt"

HOMOGLYPHS = {"a": "а", "e": "е", "o": "о", "p": "р", "c": "с", "x": "х", "y": "у", "i": "і",
              "s": "ѕ", "j": "ј", "l": "ӏ"}
DIGITS = {"o": "0", "l": "1", "i": "1", "s": "5", "e": "3", "a": "4", "b": "8", "g": "9"}
WORDS = ["login", "accedi", "sicuro", "verifica", "account", "clienti", "online", "area",
         "servizi", "portale", "app", "web", "support", "assistenza", "update", "rimborso",
         "secure", "my", "help", "conferma", "pagamenti", "bonus", "premi", "info"]
SUFFIXES = ["com", "net", "org", "info", "xyz", "top", "online", "site", "eu", "co", "shop",
            "live", "it", "de", "click"]
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def families(label, suffix, rng):
    n = len(label)
    i = rng.randrange(n)
    yield "omission", label[:i] + label[i + 1:], suffix
    yield "insertion", label[:i] + rng.choice(LETTERS) + label[i:], suffix
    yield "repetition", label[:i] + label[i] + label[i:], suffix
    if n > 1:
        j = rng.randrange(n - 1)
        if label[j] != label[j + 1]:
            yield "transposition", label[:j] + label[j + 1] + label[j] + label[j + 2:], suffix
    k = rng.randrange(n)
    yield "replacement", label[:k] + rng.choice(LETTERS.replace(label[k], "")) + label[k + 1:], suffix
    vowels = [p for p, c in enumerate(label) if c in "aeiou"]
    if vowels:
        p = rng.choice(vowels)
        yield "vowel", label[:p] + rng.choice("aeiou".replace(label[p], "")) + label[p + 1:], suffix
    if n > 2:
        h = rng.randrange(1, n)
        yield "hyphen", label[:h] + "-" + label[h:], suffix
    digits = [p for p, c in enumerate(label) if c in DIGITS]
    if digits:
        p = rng.choice(digits)
        yield "digit", label[:p] + DIGITS[label[p]] + label[p + 1:], suffix
    if "m" in label:
        yield "rn-m", label.replace("m", "rn", 1), suffix
    if "w" in label:
        yield "vv-w", label.replace("w", "vv", 1), suffix
    flips = [(p, chr(ord(c) ^ (1 << b))) for p, c in enumerate(label) for b in range(5)
             if chr(ord(c) ^ (1 << b)) in LETTERS]
    if flips:
        p, c = rng.choice(flips)
        yield "bitflip", label[:p] + c + label[p + 1:], suffix
    yield "suffix", label, rng.choice([s for s in SUFFIXES if s != suffix])
    glyphs = [p for p, c in enumerate(label) if c in HOMOGLYPHS]
    if glyphs:
        p = rng.choice(glyphs)
        yield "homograph-one", label[:p] + HOMOGLYPHS[label[p]] + label[p + 1:], suffix
        if all(c in HOMOGLYPHS for c in label):
            yield "homograph-whole", "".join(HOMOGLYPHS[c] for c in label), suffix
    word = rng.choice(WORDS)
    yield "action", rng.choice([label + "-" + word, word + "-" + label, label + word]), rng.choice(SUFFIXES)
    yield "embedded", label + "." + suffix + "." + rng.choice(WORDS) + "-" + rng.choice(WORDS), rng.choice(SUFFIXES)
    yield "embedded-hyphen", "www." + label + "." + suffix.split(".")[0] + "-" + rng.choice(WORDS), rng.choice(SUFFIXES)
    # Two slips at once: beyond what the check is meant to catch.
    a, b = sorted(rng.sample(range(n), 2)) if n > 2 else (0, 0)
    if n > 4:
        yield "two-slips", label[:a] + label[a + 1:b] + rng.choice(LETTERS) + label[b + 1:], suffix


def main():
    rng = random.Random(20260103)
    brands = json.loads(SHIPPED.read_text(encoding="utf-8"))["brands"]
    rows = []
    for brand in brands:
        domain = brand["domains"][0]
        label, suffix = domain.split(".", 1)
        if len(label) < 4:
            continue  # too short to imitate by one slip without meeting ordinary words
        for family, fake_label, fake_suffix in families(label, suffix, rng):
            name = fake_label + "." + fake_suffix
            if fake_label != label or fake_suffix != suffix:
                rows.append(f"{name}\t{domain}\t{family}")
    OUT.write_text("\n".join(rows) + "\n", encoding="utf-8")
    print(len(rows), "names written to", OUT)


if __name__ == "__main__":
    main()
