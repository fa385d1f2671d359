"""The manual page, the package description and the README name every desktop whose session
manager the power-off asks, with the names and methods it asks, as the code's own table of
session calls lists them, and the time a session manager has to refuse, as the build sets
it."""

import os
import re
import unittest

from lumora_testing import sessionbus

SESSION_ANSWER_MS = int(os.environ["LUMORA_SESSION_ANSWER_MS"])


def session_calls():
    return sessionbus.session_calls(os.environ["LUMORA_SESSION_CALLS"])


def read(path):
    with open(path) as f:
        return f.read()


def manual_page():
    # The page's words without roff's escapes for hyphens and for no hyphenation.
    return read(os.environ["LUMORA_MANUAL"]).replace("\\-", "-").replace("\\%", "")


def package_description():
    config = read(os.environ["LUMORA_CPACK_CONFIG"])
    found = re.search(r'set\(CPACK_PACKAGE_DESCRIPTION "((?:[^"\\]|\\.)*)"\)', config)
    if not found:
        raise AssertionError("CPackConfig.cmake holds no package description")
    return re.sub(r"\\(.)", r"\1", found.group(1))


DOCUMENTS = [
    ("manual page", manual_page),
    ("package description", package_description),
    ("README", lambda: read(os.environ["LUMORA_README"])),
]


class DocumentsSayHowThePowerOffIsAsked(unittest.TestCase):
    def test_the_code_asks_some_session_managers(self):
        self.assertTrue(session_calls())

    def test_each_document_names_every_session_manager_the_code_asks(self):
        for document, text_of in DOCUMENTS:
            words = " ".join(text_of().split())
            for call in session_calls():
                for wanted in call.desktops.split(", ") + [call.session_name, call.manager.name,
                                                           call.method]:
                    with self.subTest(document, wanted=wanted):
                        self.assertRegex(words, r"\b%s\b" % re.escape(wanted))

    def test_each_document_gives_the_time_a_session_manager_has_to_refuse(self):
        for document, text_of in DOCUMENTS:
            with self.subTest(document):
                self.assertIn("%d ms" % SESSION_ANSWER_MS, " ".join(text_of().split()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
