#!/usr/bin/env python3
"""Checks the deployment files without running them: the fleet manifest parses and hangs
together (ports, the directory address, the key secret, the autoscaler's fleet), the image
recipe uses known instructions and copies files that exist, and every option the entrypoint
gives brawl-server is one the server has.

    check_deploy.py REPO_ROOT BRAWL_SERVER
"""
import json
import re
import subprocess
import sys
from pathlib import Path

import yaml

DOCKER_INSTRUCTIONS = {
    "FROM", "RUN", "CMD", "LABEL", "EXPOSE", "ENV", "ADD", "COPY", "ENTRYPOINT", "VOLUME",
    "USER", "WORKDIR", "ARG", "ONBUILD", "STOPSIGNAL", "HEALTHCHECK", "SHELL",
}


class Faults:
    def __init__(self):
        self.lines = []

    def check(self, ok, what):
        if not ok:
            self.lines.append(what)
        return ok


def by_kind(documents):
    found = {}
    for doc in documents:
        found.setdefault(doc["kind"], []).append(doc)
    return found


def env_of(container):
    return {e["name"]: e.get("value") for e in container.get("env", [])}


def check_fleet(path, faults):
    documents = [d for d in yaml.safe_load_all(path.read_text()) if d is not None]
    for doc in documents:
        faults.check(all(k in doc for k in ("apiVersion", "kind", "metadata")),
                     f"{path.name}: a document without apiVersion, kind or metadata")
    kinds = by_kind(documents)
    fleets = kinds.get("Fleet", [])
    if not faults.check(len(fleets) == 1, f"{path.name}: expected one Fleet"):
        return
    fleet = fleets[0]
    server = fleet["spec"]["template"]["spec"]
    ports = {p["name"]: p for p in server.get("ports", [])}
    game = ports.get("game")
    faults.check(game is not None and game.get("protocol") == "UDP",
                 f"{path.name}: the Fleet has no UDP port named 'game'")
    faults.check(not server.get("health", {}).get("disabled", False),
                 f"{path.name}: health checks are disabled")
    pod = server["template"]["spec"]
    container = pod["containers"][0]
    env = env_of(container)
    faults.check(str(env.get("BRAWL_DIRECTORY", "")).startswith("redis://"),
                 f"{path.name}: BRAWL_DIRECTORY is not a redis:// address")
    if game is not None:
        faults.check(str(game.get("containerPort")) == str(env.get("BRAWL_PORT")),
                     f"{path.name}: the game port and BRAWL_PORT differ")
    check_key_mount(path, pod, container, env, faults)
    check_directory_service(path, kinds, env, faults)
    for scaler in kinds.get("FleetAutoscaler", []):
        faults.check(scaler["spec"]["fleetName"] == fleet["metadata"]["name"],
                     f"{path.name}: the FleetAutoscaler names another fleet")


def check_key_mount(path, pod, container, env, faults):
    key_file = env.get("BRAWL_FLEET_KEY_FILE", "")
    secrets = {v["name"] for v in pod.get("volumes", []) if "secret" in v}
    mounted = [m for m in container.get("volumeMounts", [])
               if m["name"] in secrets and key_file.startswith(m["mountPath"].rstrip("/") + "/")]
    faults.check(len(mounted) == 1,
                 f"{path.name}: BRAWL_FLEET_KEY_FILE is not in a mounted secret")


def check_directory_service(path, kinds, env, faults):
    match = re.match(r"redis://([^:/]+):(\d+)$", str(env.get("BRAWL_DIRECTORY", "")))
    if not match:
        return
    host, port = match.group(1), int(match.group(2))
    services = {s["metadata"]["name"]: s for s in kinds.get("Service", [])}
    if host in services:
        ports = [p["port"] for p in services[host]["spec"]["ports"]]
        faults.check(port in ports, f"{path.name}: the directory service has no port {port}")


def dockerfile_instructions(text):
    joined = re.sub(r"\\\n", " ", text)
    for line in joined.splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            yield line.split(None, 1)[0].upper(), line


def check_dockerfile(path, root, faults):
    stages = set()
    for keyword, line in dockerfile_instructions(path.read_text()):
        faults.check(keyword in DOCKER_INSTRUCTIONS, f"{path.name}: unknown instruction {keyword}")
        if keyword == "FROM" and " AS " in line.upper():
            stages.add(line.split()[-1])
        if keyword == "COPY":
            check_copy(path, root, line, stages, faults)
        if keyword == "ENTRYPOINT":
            faults.check(isinstance(json.loads(line.split(None, 1)[1]), list),
                         f"{path.name}: ENTRYPOINT is not in exec form")


def check_copy(path, root, line, stages, faults):
    words = line.split()[1:]
    source = [w for w in words if w.startswith("--from=")]
    if source:
        faults.check(source[0].split("=", 1)[1] in stages,
                     f"{path.name}: COPY from an unknown stage: {line}")
        return
    for name in words[:-1]:
        faults.check(name == "." or (root / name).exists(),
                     f"{path.name}: COPY of a missing file {name}")


def check_entrypoint(path, server, faults):
    syntax = subprocess.run(["sh", "-n", str(path)], capture_output=True, text=True)
    faults.check(syntax.returncode == 0, f"{path.name}: {syntax.stderr.strip()}")
    help_text = subprocess.run([server, "--help"], capture_output=True, text=True).stdout
    known = set(re.findall(r"--[a-z][a-z-]*", help_text))
    start = path.read_text().split("brawl-server --", 1)[1].split("&\n", 1)[0]
    for option in sorted(set(re.findall(r"--[a-z][a-z-]*", "--" + start))):
        faults.check(option in known, f"{path.name}: brawl-server has no option {option}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, server = Path(sys.argv[1]), sys.argv[2]
    faults = Faults()
    check_fleet(root / "deploy" / "fleet.yaml", faults)
    check_dockerfile(root / "deploy" / "brawl-server.Dockerfile", root, faults)
    check_entrypoint(root / "deploy" / "agones_entrypoint.sh", server, faults)
    for line in faults.lines:
        print(f"check_deploy: {line}", file=sys.stderr)
    if faults.lines:
        sys.exit(1)
    print("check_deploy: the fleet manifest, the image recipe and the entrypoint hang together")


if __name__ == "__main__":
    main()
