#!/usr/bin/env python3
"""Each *_test.cpp keeps its names in a namespace of its own, as the suites compile several test files
per translation unit: the file stem + "_tests", nested in the file's named namespace where it has one.

  unit_namespaces.py --check FILE...   list the files without their own namespace (exit 1 if any)
  unit_namespaces.py FILE...           give those files their namespace (then run clang-format -i)
"""
import os
import re
import sys

NAMED_OPEN = re.compile(r'^namespace ([A-Za-z_][A-Za-z_0-9:]*) \{')
NAMED_CLOSE = re.compile(r'^\} // namespace ([A-Za-z_][A-Za-z_0-9:]*)\s*$')


def unit_name(path):
    stem = os.path.basename(path)[:-len('.cpp')]
    return (stem[:-len('_test')] if stem.endswith('_test') else stem) + '_tests'


def has_unit(text, unit):
    return re.search(r'\bnamespace ([A-Za-z_0-9]+::)*' + unit + r' \{', text) is not None


def give_unit(text, unit):
    lines = text.split('\n')
    named = [i for i, line in enumerate(lines) if NAMED_OPEN.match(line)]
    if named:
        # Inside the file's own named namespaces, so their names stay in reach.
        for i in named:
            lines[i] = NAMED_OPEN.sub(lambda m: 'namespace %s::%s {' % (m.group(1), unit), lines[i])
        for i, line in enumerate(lines):
            m = NAMED_CLOSE.match(line)
            if m:
                lines[i] = '} // namespace %s::%s' % (m.group(1), unit)
        return '\n'.join(lines)
    last = max(i for i, line in enumerate(lines) if line.startswith('#include'))
    out = lines[:last + 1] + ['', 'namespace %s {' % unit] + lines[last + 1:]
    while out and out[-1] == '':
        out.pop()
    return '\n'.join(out + ['', '} // namespace %s' % unit, ''])


def main(args):
    check = args[:1] == ['--check']
    files = args[1:] if check else args
    missing = []
    for path in files:
        with open(path) as f:
            text = f.read()
        unit = unit_name(path)
        if has_unit(text, unit):
            continue
        missing.append(path)
        if not check:
            with open(path, 'w') as f:
                f.write(give_unit(text, unit))
    for path in missing:
        print(('no namespace %s: ' if check else 'given namespace %s: ') % unit_name(path) + path)
    return 1 if check and missing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
