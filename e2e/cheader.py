# SPDX-License-Identifier: MIT
"""Integer constants read out of the project's C++ headers, so that the
scripts use the values the programs are built with instead of copies.

    import cheader
    fill, stream = cheader.values("pixor/pixor.h", "STACKFILL", "STREAMBYTES")

Understood: `#define NAME value`, `constexpr <type> NAME = value;` and the
members of `enum { NAME = value, ... }` (an enum member without a value is
the one before plus 1). A value is an integer expression of decimal or hex
numbers, names defined before it in the same header, + - * / % << >> | &
and parentheses; casts and integer suffixes are dropped. The path is taken
from the top of the repository unless it is absolute.

Import it with this folder on sys.path:
    sys.path.insert(0, <this folder>); import cheader
"""
import ast
import os
import re

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

_OPS = (ast.Add, ast.Sub, ast.Mult, ast.FloorDiv, ast.Mod, ast.LShift, ast.RShift, ast.BitOr, ast.BitAnd,
        ast.BitXor)


def _strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def _evaluate(expr, known):
    """The value of a C integer expression, or None if it is not one."""
    expr = re.sub(r"\(\s*(?:const\s+)?(?:unsigned\s+|signed\s+)?(?:u?int(?:8|16|32|64)_t|int|long|short|char|"
                  r"size_t|unsigned)\s*\)", "", expr)                  # casts
    expr = re.sub(r"\b(0[xX][0-9A-Fa-f]+|\d+)[uUlL]+\b", r"\1", expr)   # suffixes
    expr = expr.replace("/", "//")
    try:
        tree = ast.parse(expr.strip(), mode="eval")
    except SyntaxError:
        return None

    def ev(n):
        if isinstance(n, ast.Expression):
            return ev(n.body)
        if isinstance(n, ast.Constant) and isinstance(n.value, int):
            return n.value
        if isinstance(n, ast.Name) and n.id in known:
            return known[n.id]
        if isinstance(n, ast.UnaryOp) and isinstance(n.op, (ast.USub, ast.UAdd, ast.Invert)):
            v = ev(n.operand)
            return {ast.USub: -v, ast.UAdd: v, ast.Invert: ~v}[type(n.op)]
        if isinstance(n, ast.BinOp) and isinstance(n.op, _OPS):
            a, b = ev(n.left), ev(n.right)
            return {ast.Add: a + b, ast.Sub: a - b, ast.Mult: a * b, ast.FloorDiv: a // b if b else 0,
                    ast.Mod: a % b if b else 0, ast.LShift: a << b, ast.RShift: a >> b, ast.BitOr: a | b,
                    ast.BitAnd: a & b, ast.BitXor: a ^ b}[type(n.op)]
        raise ValueError(expr)

    try:
        return ev(tree)
    except (ValueError, TypeError):
        return None


def constants(header):
    """NAME -> value for every integer constant of the header that can be
    worked out (those that use names from other headers are left out)."""
    path = header if os.path.isabs(header) else os.path.join(REPO, header)
    with open(path) as f:
        text = _strip_comments(f.read())
    known = {}
    pattern = re.compile(r"^\s*#\s*define\s+(\w+)[ \t]+([^\n]+)$"
                         r"|\bconstexpr\s+[\w:\s]*?\b(\w+)\s*=\s*([^;{}]+);"
                         r"|\benum\b[^{;]*\{([^}]*)\}", re.M)
    for m in pattern.finditer(text):
        if m.group(1) or m.group(3):
            name, expr = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
            v = _evaluate(expr, known)
            if v is not None:
                known.setdefault(name, v)
            continue
        last = -1
        for member in m.group(5).split(","):
            member = member.strip()
            if not member:
                continue
            name, _, expr = member.partition("=")
            name = name.strip()
            v = _evaluate(expr, known) if expr else (last + 1 if last is not None else None)
            last = v
            if v is not None and re.fullmatch(r"\w+", name):
                known.setdefault(name, v)
    return known


def values(header, *names):
    """The values of names in header, in that order (one name: the value
    itself); KeyError names what is missing."""
    known = constants(header)
    missing = [n for n in names if n not in known]
    if missing:
        raise KeyError("%s: no integer constant %s" % (header, ", ".join(missing)))
    got = tuple(known[n] for n in names)
    return got[0] if len(names) == 1 else got
