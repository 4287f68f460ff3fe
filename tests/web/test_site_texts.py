"""The page's own texts as the site builder writes them into the shell (src/web/site.py), from the
game's texts (data/texts.json): every language's texts in shell.js's table, the default language's
in index.html with every language's words for a browser without JavaScript, the module's copy of
the file without them, and a shell that has no place for them refused.

    /usr/bin/python3 -m unittest discover -s tests/web -p 'test_*.py'
"""
import importlib.util
import json
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "src", "web"))
# Loaded from its file: Python's own module `site` has the name.
_spec = importlib.util.spec_from_file_location("site_builder", os.path.join(ROOT, "src", "web", "site.py"))
site_builder = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(site_builder)

DATA = os.path.join(ROOT, "data")
SHELL = os.path.join(ROOT, "src", "web", "shell")


def shell_file(name):
    with open(os.path.join(SHELL, name), encoding="utf-8") as f:
        return f.read()


class PageTexts(unittest.TestCase):
    def setUp(self):
        self.texts = site_builder.page_texts(DATA)
        with open(os.path.join(DATA, "texts.json"), encoding="utf-8") as f:
            self.game = json.load(f)

    def test_shell_js_holds_every_languages_texts(self):
        js = site_builder.with_texts("shell.js", shell_file("shell.js"), self.texts)
        self.assertNotIn("@PAGE_TEXTS@", js)
        table = json.loads(re.search(r"^const PAGE_TEXTS = (.*);$", js, re.M).group(1))
        self.assertEqual(table["default"], "en")
        for lang in self.game["languages"]:
            page = lang["page"]
            self.assertEqual(table["lang"][lang["code"]], page)
            shown = table["texts"][page]
            for key in ("name", "loading", "no_webassembly", "load_failed", "no_connection", "canvas"):
                self.assertEqual(shown[key], lang["page_texts"][key], (page, key))
        self.assertEqual(table["lang"]["fi"], "fil")
        self.assertEqual(table["texts"]["de"]["name"], "Tiere")

    def test_index_html_holds_the_default_texts_and_every_no_script_line(self):
        page = site_builder.with_texts("index.html", shell_file("index.html"), self.texts)
        self.assertNotRegex(page, r"@TEXT:|@NO_JAVASCRIPT@")
        self.assertIn("<title>Animals</title>", page)
        self.assertIn('<div class="note" id="note">Loading…</div>', page)
        lines = re.findall(r'<p lang="([a-z]+)">([^<]*)</p>', page)
        self.assertEqual([lang for lang, _ in lines][0], "en")
        self.assertEqual(sorted(lang for lang, _ in lines), sorted(l["page"] for l in self.game["languages"]))
        self.assertIn(("ru", "Для игры нужен JavaScript. Включите его или откройте игру в другом браузере."), lines)

    def test_the_modules_copy_of_the_texts_leaves_the_pages_own_out(self):
        with tempfile.TemporaryDirectory() as work:
            with open(site_builder.game_texts(DATA, work), encoding="utf-8") as f:
                module = json.load(f)
        self.assertEqual(len(module["languages"]), len(self.game["languages"]))
        for mine, theirs in zip(module["languages"], self.game["languages"]):
            self.assertNotIn("page_texts", mine)
            self.assertEqual(mine["game"], theirs["game"])
            self.assertEqual(mine["recorder"], theirs["recorder"])

    def test_a_shell_without_a_place_for_the_texts_is_refused(self):
        for name, text in (("shell.js", "const TEXTS = {};"), ("index.html", "<p>no marks</p>"),
                           ("index.html", "@NO_JAVASCRIPT@ @TEXT:unknown@")):
            with self.subTest(name=name, text=text), self.assertRaises(SystemExit):
                site_builder.with_texts(name, text, self.texts)


if __name__ == "__main__":
    unittest.main()
