#!/usr/bin/env python3
"""Every text key the code looks up has a non-empty text in both localisation tables.

Keys are found as the string literal given to localised (...), getText (...) or
textKey (...) anywhere under source/.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

root = pathlib.Path(sys.argv[1])
lookup = re.compile(r'\b(?:localised|getText|textKey)\s*\(\s*"([^"\\]+)"')

used = {}
for path in sorted((root / "source").rglob("*")):
    if path.suffix in (".h", ".cpp"):
        for key in lookup.findall(path.read_text(encoding="utf-8")):
            used.setdefault(key, path.relative_to(root))

failures = []
tables = {}
for language in ("en", "ja"):
    table = ET.parse(root / "resources" / language / "LocalizableStrings.xml").getroot()
    tables[language] = {child.tag.lower(): child.get("Text", "") for child in table}
    for key, where in sorted(used.items()):
        if not tables[language].get(key.lower(), "").strip():
            failures.append(f"{language}: '{key}' (used in {where}) has no text")

if set(tables["en"]) != set(tables["ja"]):
    failures.append("the tables hold different keys: " + ", ".join(sorted(set(tables["en"]) ^ set(tables["ja"]))))

listed = {line.strip().lower() for line in (root / "resources" / "LocalizationKeys.txt").read_text().splitlines() if line.strip()}
if listed != set(tables["en"]):
    failures.append("resources/LocalizationKeys.txt differs from the tables: " + ", ".join(sorted(listed ^ set(tables["en"]))))

if not used:
    failures.append("no key lookups found under source/: the pattern no longer matches the code")

for failure in failures:
    print(failure)
print(f"{len(used)} keys used by the code, {len(tables['en'])} in each table")
sys.exit(1 if failures else 0)
