// fetch_url in the real program against a web server on this machine: the test program allows
// loopback, the program itself does not; the cap, the time-out and the redirect rules hold.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { builtProgram, probeProgram, startProgram, waitFor } from "./harness.mjs";

const cap = 52428800;

async function serve(t) {
  const stalled = [];
  const server = createServer((request, reply) => {
    const path = request.url;
    if (path === "/ok") return reply.end("picture bytes");
    if (path === "/agent") return reply.end(request.headers["user-agent"]);
    if (path === "/exact" || path === "/over") {
      reply.writeHead(200, { "content-length": cap + (path === "/over" ? 1 : 0) });
      const piece = Buffer.alloc(1 << 20, 120);
      let left = cap + (path === "/over" ? 1 : 0);
      const more = () => {
        while (left > 0) {
          const part = left >= piece.length ? piece : piece.subarray(0, left);
          left -= part.length;
          if (!reply.write(part)) return reply.once("drain", more);
        }
        reply.end();
      };
      return more();
    }
    if (path === "/missing") return reply.writeHead(404).end("gone");
    if (path === "/to-ok") return reply.writeHead(302, { location: "/ok" }).end();
    if (path === "/to-ftp") return reply.writeHead(302, { location: "ftp://127.0.0.1/x" }).end();
    if (path === "/loop") return reply.writeHead(302, { location: "/loop" }).end();
    if (path === "/to-private") return reply.writeHead(302, { location: "http://192.168.0.1/x" }).end();
    // Never answers: only the client's time-out ends the request.
    stalled.push(reply);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  t.after(() => {
    for (const reply of stalled) reply.destroy();
    server.close();
  });
  return (path) => `http://127.0.0.1:${server.address().port}${path}`;
}

// The outcome of fetch_url from the page: the body's length and first bytes, or the failure text.
const fetched = (program, url) =>
  program.run(
    `return fetch("lumisoria://app/__cmd/fetch_url", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ url: arguments[0] }) })
       .then(async (reply) => {
         if (reply.status !== 200) return "failure " + (await reply.json());
         const bytes = new Uint8Array(await reply.arrayBuffer());
         return bytes.length > 100 ? "bytes " + bytes.length : new TextDecoder().decode(bytes);
       });`,
    url,
  );

test("fetch_url honours the cap, the time-out and the redirect rules, and never reaches private addresses", async (t) => {
  const url = await serve(t);
  const program = await startProgram({ program: probeProgram });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  const started = Date.now();
  const stall = fetched(program, url("/stall"));
  assert.equal(await fetched(program, url("/ok")), "picture bytes");
  assert.equal(await fetched(program, url("/agent")), "Lumisoria/1.0.0");
  assert.equal(await fetched(program, url("/exact")), `bytes ${cap}`);
  assert.equal(await fetched(program, url("/over")), "failure tooLarge");
  assert.equal(await fetched(program, url("/to-ok")), "picture bytes");
  assert.match(await fetched(program, url("/to-ftp")), /^failure /);
  assert.match(await fetched(program, url("/loop")), /^failure Maximum \(5\) redirects/);
  assert.equal(await fetched(program, url("/to-private")), "failure notPublic");
  assert.equal(await fetched(program, "http://10.0.0.1/x.png"), "failure notPublic");
  assert.equal(await fetched(program, "ftp://127.0.0.1/x.png"), "failure notWeb");
  assert.match(await fetched(program, url("/missing")), /^failure .*404/);
  assert.match(await stall, /^failure Operation timed out after 2\d{4} milliseconds/);
  const waited = Date.now() - started;
  assert.ok(waited >= 19500 && waited < 60000, `the stalled request ended after ${waited} ms`);
});

test("the program itself refuses loopback addresses", async (t) => {
  const url = await serve(t);
  const program = await startProgram({ program: builtProgram });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));
  assert.equal(await fetched(program, url("/ok")), "failure notPublic");
  assert.equal(await fetched(program, url("/ok").replace("127.0.0.1", "localhost")), "failure notPublic");
});
