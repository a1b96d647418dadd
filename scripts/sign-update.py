#!/usr/bin/env python3
"""Signs an application folder ("Quavrel.app") for the engine's update installer.

Writes Contents/CodeSignature.plist (a binary property list mapping every file's relative path
to its SHA-256 and every symbolic link's path to its target) and Contents/CodeSignature.sig (an
Ed25519 signature over those bytes, made by `openssl pkeyutl`).

  sign-update.py --key PRIVATE.pem [--public-key-into-folder] FOLDER
  sign-update.py --generate-key PRIVATE.pem

--public-key-into-folder first writes the key's public half as Contents/UpdateSigningKey.pem,
which is what a build installs (from QV_UPDATE_SIGNING_KEY) and what the installed folder checks
the next update with.
"""
import argparse
import hashlib
import os
import plistlib
import stat
import subprocess
import sys

MANIFEST = "Contents/CodeSignature.plist"
SIGNATURE = "Contents/CodeSignature.sig"
PUBLIC_KEY = "Contents/UpdateSigningKey.pem"


def manifest_of(folder):
    entries = {}
    for parent, folders, files in os.walk(folder, followlinks=False):
        relative_parent = os.path.relpath(parent, folder)
        names = list(files)
        # os.walk lists links to folders among the folders; they are links here.
        for name in list(folders):
            if os.path.islink(os.path.join(parent, name)):
                folders.remove(name)
                names.append(name)
        if not names and not folders and relative_parent != ".":
            sys.exit(f"sign-update: empty folder {relative_parent} cannot be signed")
        for name in names:
            path = os.path.join(parent, name)
            relative = os.path.normpath(os.path.join(relative_parent, name))
            if relative in (MANIFEST, SIGNATURE):
                continue
            mode = os.lstat(path).st_mode
            if stat.S_ISLNK(mode):
                entries[relative] = os.readlink(path)
            elif stat.S_ISREG(mode):
                digest = hashlib.sha256()
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 20), b""):
                        digest.update(block)
                entries[relative] = digest.digest()
            else:
                sys.exit(f"sign-update: {relative} is neither a file nor a link")
    return entries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--key")
    parser.add_argument("--generate-key")
    parser.add_argument("--public-key-into-folder", action="store_true")
    parser.add_argument("folder", nargs="?")
    args = parser.parse_args()
    if args.generate_key:
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", args.generate_key], check=True)
        return
    if not args.key or not args.folder:
        parser.error("--key and a folder are needed")
    contents = os.path.join(args.folder, "Contents")
    os.makedirs(contents, exist_ok=True)
    if args.public_key_into_folder:
        subprocess.run(["openssl", "pkey", "-in", args.key, "-pubout", "-out",
                        os.path.join(args.folder, PUBLIC_KEY)], check=True)
    for name in (MANIFEST, SIGNATURE):
        try:
            os.unlink(os.path.join(args.folder, name))
        except FileNotFoundError:
            pass
    manifest = os.path.join(args.folder, MANIFEST)
    with open(manifest, "wb") as f:
        plistlib.dump(manifest_of(args.folder), f, fmt=plistlib.FMT_BINARY)
    subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", args.key, "-in", manifest,
                    "-out", os.path.join(args.folder, SIGNATURE)], check=True)


if __name__ == "__main__":
    main()
