// Updates in the real program against a loopback release endpoint, which only the test switch
// LUMISORIA_UPDATE_TEST_ORIGIN lets the program reach.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { command, englishLocale, startProgram, storeLocally, waitFor } from "./harness.mjs";

const release = { version: "1.0.1", releasedAt: "2026-12-20T09:00:00Z" };

async function releaseServer(t) {
  const asked = [];
  const server = createServer((request, reply) => {
    asked.push({ url: request.url, agent: request.headers["user-agent"] });
    if (request.url !== "/api/releases/latest") return reply.writeHead(404).end();
    reply.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(release));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  t.after(() => server.close());
  return { origin: `http://127.0.0.1:${server.address().port}`, asked };
}

test("with automatic checking on, the update thread finds the newer release the endpoint announces, and a user's check answers newer", async (t) => {
  const { origin, asked } = await releaseServer(t);
  const program = await startProgram({
    env: { ...englishLocale, LUMISORIA_UPDATE_TEST_ORIGIN: origin },
    prepare: (home) => storeLocally(home, { "app.settings": { about: { updates: true } } }),
  });
  t.after(() => program.stop());
  // The update thread's first check comes 10 s after the start.
  await waitFor("the announced release", async () => (await command(program, "new_version")).value?.version === "1.0.1", {
    timeout: 60000,
  });
  assert.deepEqual((await command(program, "new_version")).value, release);
  assert.deepEqual(asked[0], { url: "/api/releases/latest", agent: "Lumisoria/1.0.0" });
  assert.deepEqual((await command(program, "check_update")).value, "newer");
  // This build has no package kind: it announces, and an update fails at once.
  assert.equal((await command(program, "can_update")).value, false);
  assert.equal((await command(program, "update_app")).value, null);
  assert.deepEqual((await command(program, "update_progress")).value, { state: "failed", version: null });
});
