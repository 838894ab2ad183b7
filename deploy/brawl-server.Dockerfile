# The room server as a container image, for a fleet of brawl-server processes sharing one room
# directory. Built from the repository root:
#   docker build -f deploy/brawl-server.Dockerfile -t brawl-server .
# The build stage installs what the project builds with (scripts/setup.sh) and builds only the
# server; the image itself carries the server, the shared libraries it links and the tools
# its entrypoint talks to the orchestrator with.

FROM debian:bookworm AS build
WORKDIR /src
COPY . .
RUN apt-get update -qq \
 && bash scripts/setup.sh \
 && cmake --preset release -DBRAWL_BENCH=OFF \
 && cmake --build --preset release --target brawl-server -j "$(nproc)"

FROM debian:bookworm-slim
RUN apt-get update -qq \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      libenet7 libsqlite3-0 libspdlog1.10 libfmt9 libhiredis0.14 libsodium23 \
      ca-certificates curl jq \
 && rm -rf /var/lib/apt/lists/* \
 && useradd --system --create-home --home-dir /var/lib/brawl brawl
COPY --from=build /src/build/release/apps/brawl-server/brawl-server /usr/local/bin/brawl-server
COPY --from=build /src/data/leaderboards.json /opt/brawl/leaderboards.json
COPY deploy/agones_entrypoint.sh /usr/local/bin/brawl-agones
USER brawl
WORKDIR /var/lib/brawl
EXPOSE 7777/udp
ENTRYPOINT ["/usr/local/bin/brawl-agones"]
