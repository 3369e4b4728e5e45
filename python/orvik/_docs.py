"""The module's docstrings, written from the plug-in library's own function
table (the one list its table is expanded from) and the runner's list of
optional arguments, so that help() shows what the loaded library has."""

import textwrap

import numpy as np

from . import _orvik


def shortest(value):
    """A float32 in the shortest form that reads back to its bits."""
    return np.format_float_positional(np.float32(value), trim="-")


def arguments_text():
    lines = ["Optional arguments (keywords; each function reads those listed beside it):", ""]
    for a in _orvik.optional_arguments():
        lines.append(f"    {a['name']:<14} default {shortest(a['default']):<7} "
                     f"({a['kind']}, position {a['position']}): {a['meaning']}")
    return "\n".join(lines)


def functions_text(library):
    """The table's functions with their variant and the arguments they take,
    or why the library could not be listed."""
    if isinstance(library, Exception):
        return (f"The function list comes from the plug-in library's table; the library could "
                f"not be loaded: {library}")
    lines = [f"The {len(library.names())} functions of {library.path}, each with its "
             f"variant and the optional arguments it reads:", ""]
    for name in library.names():
        reads = ", ".join(_orvik.reads(name)) or "none"
        lines.extend(textwrap.wrap(f"{name} ({_orvik.variant(name)}): {reads}", width=76,
                                   initial_indent="    ", subsequent_indent="        "))
    return "\n".join(lines)


def with_lists(doc, library):
    return doc.rstrip() + "\n\n" + functions_text(library) + "\n\n" + arguments_text() + "\n"
