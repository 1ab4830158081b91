#!/usr/bin/env python3
"""The outside programs and Python modules the tests run, listed in cmake/outside-programs.txt.

  outside_programs.py --check   every listed program is on PATH and every listed module imports;
                                a missing one is named with its Debian package (exit 1)
  outside_programs.py --scan    every program or module the test sources run is on the list (exit 1
                                naming the source and the name when one is not)

The scan reads the test and benchmark sources: the C++ string literals that form commands (passed to
the shell, popen, exec or a helper such as RunCommand), the CMake test commands, the shell scripts and
the Python scripts, also those the C++ tests write or pass to python3 -c.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(TOP, "cmake", "outside-programs.txt")
SCANNED = ("tests", "bench")
DEBIAN_PYTHON = "/usr/bin/python3"

# Shell words that are not programs, and words that open a line of the Python snippets in C++ tests.
SHELL_WORDS = {
    "if", "then", "else", "elif", "fi", "for", "in", "do", "done", "while", "until", "case", "esac",
    "command", "cd", "exit", "set", "export", "echo", "printf", "test", "true", "false", "read",
    "return", "local", "shift", "exec", "eval", "wait", "trap", "unset", "break", "continue", "[", "kill", "pwd",
    "umask", "type",
}
PYTHON_WORDS = {
    "import", "from", "def", "class", "return", "print", "with", "try", "except", "finally", "raise",
    "pass", "lambda", "assert", "del", "global", "not", "and", "or", "is", "None", "True", "False",
}


def read_list(path=LIST):
    """{name: package}; Python modules as "python3:module"."""
    entries = {}
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2:
                sys.exit(f"{path}:{n}: want 'program package', got {line!r}")
            entries[parts[0]] = parts[1]
    return entries


def check(entries):
    missing = []
    for name, package in sorted(entries.items()):
        if name.startswith("python3:"):
            # The tests run Debian's interpreter by its path, whatever python3 comes first on PATH.
            module = name.split(":", 1)[1]
            found = subprocess.run([DEBIAN_PYTHON, "-c", f"import {module}"], capture_output=True).returncode == 0
            if not found:
                missing.append(f"Python module {module} (Debian package {package})")
        elif shutil.which(name) is None:
            missing.append(f"program {name} (Debian package {package})")
    for m in missing:
        print(f"missing {m}: the tests run it", file=sys.stderr)
    return not missing


# --- the scan -------------------------------------------------------------------------------------

CPP_LITERAL = re.compile(r'(?<![\w\'])"((?:[^"\\\n]|\\.)*)"')
SEPARATED = re.compile(r"(?:[|;`]|&&|\$\()\s*((?:\w+=\S*\s+)*)([\w./+-]+)(?=\s|$|[;|&)`'\"])")
HEAD = re.compile(r"^\s*((?:\w+=\S*\s+)*)([\w./+-]+)(?=\s|$|[;|&)`'\"])")
NAME = re.compile(r"^[A-Za-z][\w+-]*$")
PY_IMPORT = re.compile(r"^\s*(?:import\s+(\w[\w.]*(?:\s*,\s*\w[\w.]*)*)(?:\s+as\s+\w+)?\s*$|from\s+(\w[\w.]*)\s+import\b)",
                       re.M)
CALLERS = {"system", "popen", "execlp", "execvp"}
# A function that hands its first parameter, a command, to the shell.
WRAPPER = re.compile(r"\b(\w+)\s*\(\s*const\s+(?:std::string\s*&|char\s*\*)\s*(\w+)[^;{)]*\)\s*(?:const\s*)?\{")


def unescape(text):
    return (text.replace("\\n", "\n").replace("\\t", "\t").replace('\\"', '"').replace("\\'", "'")
            .replace("\\\\", "\\"))


def python_imports(text):
    names = set()
    for m in PY_IMPORT.finditer(text):
        for part in (m.group(1) or m.group(2)).split(","):
            names.add(part.strip().split(".")[0])
    return names


def program_name(word):
    word = os.path.basename(word) if word.startswith("/") else word
    return word if NAME.match(word) and word not in SHELL_WORDS else None


def balanced(text, at):
    """The text inside the parentheses that open at text[at]."""
    depth, i = 0, at
    while i < len(text):
        c = text[i]
        if c == '"':
            m = CPP_LITERAL.match(text, i)
            if m:
                i = m.end()
                continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return text[at + 1:i]
        i += 1
    return text[at + 1:]


def tokens(expr):
    """The literals (joined where adjacent) and identifiers of an expression, in order."""
    out = []
    pos = 0
    pattern = re.compile(r'"((?:[^"\\\n]|\\.)*)"|([A-Za-z_]\w*)')
    for m in pattern.finditer(expr):
        if m.group(1) is not None:
            text = unescape(m.group(1))
            if out and out[-1][0] == "lit" and expr[pos:m.start()].strip() == "":
                out[-1] = ("lit", out[-1][1] + text)
            else:
                out.append(("lit", text))
        elif m.group(2) not in {"std", "string", "c_str", "const", "char", "auto", "static_cast", "data"}:
            out.append(("id", m.group(2)))
        pos = m.end()
    return out


class Definitions:
    """Where a name gets its text: a local or constant of the file, a macro, a CMake definition."""

    def __init__(self, texts, cmake_defs):
        self.texts = texts
        self.cmake = cmake_defs

    def expression(self, name, text):
        for source in (text, *self.texts):
            m = re.search(r"#define\s+" + name + r"\s+(\"[^\n]*)", source)
            if m:
                return m.group(1)
            m = re.search(r"(?:std::string|auto|char\s*\*|char\s+\w*\[\]|std::string_view)\s*" + name +
                          r"\s*(?:=|\()([^;]*);", source)
            if m:
                return m.group(1)
        if name in self.cmake:
            return '"' + self.cmake[name] + '"'
        return None


def command_text(expr, text, defs, depth=0):
    """The text of a command expression: its literals joined, the names the sources define resolved,
    any other name (a parameter, an argument) left as "@"."""
    out = []
    for kind, value in tokens(expr):
        sub = defs.expression(value, text) if kind == "id" and depth < 3 else None
        if kind == "lit":
            out.append(value)
        elif sub is not None:
            out.append(command_text(sub, text, defs, depth + 1))
        else:
            out.append("@")
    return "".join(out)


def words_of(command):
    """The programs in command position of a shell text, and the modules of its python3 -c snippets."""
    programs, modules = set(), set()
    for snippet in re.findall(r"-c\s+['\"](.*)", command, re.S):
        modules |= python_imports(snippet.replace(";", "\n"))
    command = re.sub(r"-c\s+['\"].*", "", command, flags=re.S)
    for m in [HEAD.match(command), *SEPARATED.finditer(command)]:
        if m and program_name(m.group(2)):
            programs.add(program_name(m.group(2)))
    return programs, modules


def wrappers(texts):
    names = set()
    for text in texts:
        for m in WRAPPER.finditer(text):
            body = text[m.end():m.end() + 600]
            if re.search(r"\b(?:popen|system)\s*\(\s*\(?\s*(?:std::string\s*\(\s*)?" + m.group(2) + r"\b", body):
                names.add(m.group(1))
    return names


def scan_cpp(text, callers, defs):
    programs, modules = set(), set()
    for m in re.finditer(r"\b(" + "|".join(sorted(callers)) + r")\s*\(", text):
        expr = balanced(text, m.end() - 1)
        if m.group(1) in ("execlp", "execvp"):
            expr = expr.split(",", 1)[0]
        p, mods = words_of(command_text(expr, text, defs))
        programs |= p
        modules |= mods
    # Python scripts the tests write: the literals that are lines of Python.
    for lit in CPP_LITERAL.finditer(text):
        if lit.group(1).endswith("\\n"):
            modules |= python_imports(unescape(lit.group(1)))
    return programs, modules


def unquoted_shell(text):
    """The text with every quoted word emptied; a "$(...)" inside double quotes keeps its command."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c in "'\"":
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if c == '"' and text[j] == "\\" else 1
            inner = text[i + 1:j]
            out.append(c + c + ("".join(" $(" + sub + ")" for sub in re.findall(r"\$\(([^()]*)\)", inner))
                                if c == '"' else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def scan_shell(text):
    text = "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("#"))
    text = unquoted_shell(text)
    functions = set(re.findall(r"^\s*(\w+)\s*\(\)", text, re.M))
    programs = set()
    for line in text.splitlines():
        line = line.split(" #", 1)[0].strip()
        line = re.sub(r"^(?:if|then|do|else|elif|while|until|!)\s+", "", line)
        programs |= words_of(line)[0]
    return programs - functions


def scan_cmake(text, targets):
    programs = set()
    for m in re.finditer(r"add_test\s*\(\s*NAME\s+\S+\s+COMMAND\s+([\w./+-]+)", text):
        word = m.group(1)
        if not word.startswith("$") and NAME.match(os.path.basename(word)) and word not in targets:
            programs.add(os.path.basename(word))
    return programs


def sources(root):
    """{relative path: text} of the scanned folders."""
    texts = {}
    for folder in SCANNED:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h", ".sh", ".py")) or f == "CMakeLists.txt":
                    path = os.path.join(dirpath, f)
                    with open(path, encoding="utf-8", errors="replace") as h:
                        texts[os.path.relpath(path, root)] = h.read()
    return texts


def scan(root=TOP):
    """{name: [source, ...]} of what the sources run; modules as "python3:module"."""
    texts = sources(root)
    cpp = {rel: t for rel, t in texts.items() if rel.endswith((".cpp", ".h"))}
    cmake_defs, targets = {}, set()
    for rel, t in texts.items():
        if rel.endswith("CMakeLists.txt"):
            cmake_defs.update(re.findall(r'\b(\w+)="([^"]*)"', t))
            targets |= set(re.findall(r"\badd_executable\s*\(\s*(\w+)", t))
    headers = {rel: t for rel, t in cpp.items() if rel.endswith(".h")}
    defs = Definitions(list(headers.values()), cmake_defs)
    header_wrappers = {os.path.basename(rel): wrappers([t]) for rel, t in headers.items()}
    std = set(sys.stdlib_module_names)
    local = {os.path.basename(rel)[:-3] for rel in texts if rel.endswith(".py")}
    found = {}
    for rel, text in texts.items():
        programs, modules = set(), set()
        if rel.endswith((".cpp", ".h")):
            callers = CALLERS | wrappers([text])
            for header in re.findall(r'#include\s+"([^"]+)"', text):
                callers |= header_wrappers.get(os.path.basename(header), set())
            programs, modules = scan_cpp(text, callers, defs)
        elif rel.endswith(".sh"):
            programs = scan_shell(text)
        elif rel.endswith("CMakeLists.txt"):
            programs = scan_cmake(text, targets)
        elif rel.endswith(".py"):
            modules = python_imports(text)
        for p in programs:
            found.setdefault(p, []).append(rel)
        for m in modules:
            if m not in local and (m not in std or m in NOT_IN_PYTHON3):
                found.setdefault("python3:" + m, []).append(rel)
    return found


# Standard modules that Debian ships apart from python3.
NOT_IN_PYTHON3 = {"tkinter", "distutils", "lib2to3", "venv", "ensurepip"}


def unlisted(found, entries):
    return {name: sources for name, sources in found.items() if name not in entries}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--scan", action="store_true")
    parser.add_argument("--root", default=TOP)
    parser.add_argument("--list", default=LIST)
    args = parser.parse_args()
    entries = read_list(args.list)
    ok = True
    if args.check:
        ok = check(entries) and ok
    if args.scan:
        for name, sources in sorted(unlisted(scan(args.root), entries).items()):
            print(f"{name} is run by {', '.join(sorted(set(sources)))} but is not in {os.path.relpath(args.list, TOP)}",
                  file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
