"""The one-way order of the product folders, which both their includes and their links keep.

Each folder uses only itself and the folders before it: platform -> core -> net -> launcher -> ui
-> app. resources/ is a ground library: it uses nothing of the project, and every folder but
platform/ may use it. No product folder uses anything else of the tree (tests/, bench/, demo/).
"""
import pathlib

ORDER = ("platform", "core", "net", "launcher", "ui", "app")
GROUND = "resources"
FOLDERS = ORDER + (GROUND,)
SUMMARY = " -> ".join(ORDER) + f", with {GROUND}/ below all but platform/"
ROOT = pathlib.Path(__file__).resolve().parent.parent


def folder_of(path):
    """The top-level folder of a path relative to the root of the tree ("" for the root)."""
    parts = pathlib.PurePosixPath(path).parts
    return parts[0] if len(parts) > 1 else ""


def refusal(user, used):
    """Why the product folder user may not use the folder used, or None when it may."""
    if used == user:
        return None
    if used not in FOLDERS:
        return f"{used or 'the top'}/ is no product folder"
    if user == GROUND:
        return f"{GROUND}/ uses nothing of the project"
    if used == GROUND:
        return f"platform/ does not use {GROUND}/" if user == "platform" else None
    if ORDER.index(used) > ORDER.index(user):
        return f"{used}/ comes after {user}/"
    return None


def report(what, offences):
    """Prints the offences, if any, under a line that says what they are; the exit status."""
    if offences:
        print(f"{what} against the order of the folders ({SUMMARY}):")
        for offence in offences:
            print("  " + offence)
    return 1 if offences else 0
