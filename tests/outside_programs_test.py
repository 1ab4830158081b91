#!/usr/bin/env python3
"""The scan of outside_programs.py: a program or module a test runs and the list lacks is reported."""
import os
import sys
import tempfile
import unittest

# The module beside this file, imported without leaving its compiled copy in the checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import outside_programs  # noqa: E402

SOURCES = {
    # A helper that hands its parameter to popen, and callers that name the program.
    "tests/osd/files_test.cpp": r'''
std::string Shell(const std::string& command) {
    if (FILE* p = popen(command.c_str(), "r")) { pclose(p); }
    return "";
}
TEST(F, Kind) {
    EXPECT_EQ(Shell("file -b " + path), "PC bitmap");
    const std::string cmd = std::string(kConvert) + " in.bmp out.png | " + "sort -u";
    std::system(cmd.c_str());
    Shell("TZ=Asia/Kathmandu date -u '+%H'");
}
''',
    "tests/osd/support.h": 'inline const char* kConvert = "/usr/bin/convert";\n',
    "tests/osd/picture_test.cpp": r'''
TEST(P, Reads) {
    WriteAll(dir.file("p.py"), "import PIL.Image, struct\n"
                               "from numpy import array\n");
    std::system((std::string(DEBIAN_PYTHON) + " -c 'import yaml; print(1)'").c_str());
    ::execlp("import", "import", "-window", "root", nullptr);
}
''',
    "tests/osd/CMakeLists.txt": 'target_compile_definitions(t PRIVATE DEBIAN_PYTHON="/usr/bin/python3")\n'
                                "add_executable(own_fuzzer f.cpp)\n"
                                "add_test(NAME own_fuzzer COMMAND own_fuzzer -runs=1)\n"
                                "add_test(NAME x COMMAND xvfb-run -a $<TARGET_FILE:t>)\n",
    "tests/osd/check.sh": "#!/bin/sh\n"
                          "fail() { echo \"$1\"; exit 1; }\n"
                          "symbols=$(nm -D \"$lib\" | c++filt) || fail 'nm'\n"
                          "names=\"one two\nthree\"\n"
                          "if ! printf '%s\\n' \"$(readelf -d x)\" | grep -q NEEDED; then fail x; fi\n",
    "tests/osd/helper.py": "import sys\nimport helper_two\n",
    "tests/osd/helper_two.py": "import os\n",
}

EXPECTED = {"file", "convert", "sort", "date", "python3", "python3:PIL", "python3:numpy", "python3:yaml",
            "import", "xvfb-run", "nm", "c++filt", "readelf", "grep"}


class Scan(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        for rel, text in SOURCES.items():
            path = os.path.join(self.dir.name, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def tearDown(self):
        self.dir.cleanup()

    def test_finds_every_program_and_module_the_sources_run(self):
        found = outside_programs.scan(self.dir.name)
        self.assertEqual(set(found), EXPECTED)
        self.assertEqual(found["file"], ["tests/osd/files_test.cpp"])

    def test_a_program_missing_from_the_list_is_reported(self):
        listed = {name: "pkg" for name in EXPECTED - {"file", "python3:yaml"}}
        self.assertEqual(set(outside_programs.unlisted(outside_programs.scan(self.dir.name), listed)),
                         {"file", "python3:yaml"})

    def test_the_project_list_covers_the_project(self):
        entries = outside_programs.read_list()
        self.assertEqual(outside_programs.unlisted(outside_programs.scan(), entries), {})

    def test_check_names_the_missing_program_and_its_package(self):
        import contextlib
        import io
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            ok = outside_programs.check({"sh": "dash", "no-such-program-here": "no-such-package"})
        self.assertFalse(ok)
        self.assertIn("no-such-program-here (Debian package no-such-package)", err.getvalue())
        self.assertNotIn("sh (", err.getvalue())


if __name__ == "__main__":
    unittest.main()
