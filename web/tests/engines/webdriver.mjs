// A small client of classic WebDriver (the W3C protocol over HTTP), for WebKitWebDriver.
// One driver process per session, so that sessions may differ in their environment (the
// browser's language comes from LANG there) and run side by side.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

// The key WebDriver names an element reference by, in arguments and results.
export const elementKey = "element-6066-11e4-a52e-4f735466cecf";

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

export class WebDriverError extends Error {}

// Starts `binary --port=N` with `env`, opens a session with `capabilities` and returns it:
// call(method, path, body, {idempotent}) for the session's commands, close() to end it and
// the driver.
export async function startSession(binary, { env, capabilities }) {
  const port = await freePort();
  // In a process group of its own, so that ending the session ends the browser the driver
  // started as well: a browser left behind holds the driver's stderr open, and with it this
  // process, which then never ends.
  const driver = spawn(binary, [`--port=${port}`, "--host=127.0.0.1"], {
    env, stdio: ["ignore", "ignore", "pipe"], detached: true,
  });
  const endAll = () => {
    try {
      process.kill(-driver.pid, "SIGKILL");
    } catch {
      // Every process of the group has ended already.
    }
    driver.stderr.destroy();
  };
  let stderr = "";
  driver.stderr.on("data", (chunk) => { stderr = (stderr + chunk).slice(-4000); });
  const exited = new Promise((resolve) => driver.once("exit", resolve));
  const base = `http://127.0.0.1:${port}`;

  async function send(method, path, body, signal = AbortSignal.timeout(200000)) {
    const response = await fetch(base + path, {
      method,
      // No command of the tests takes this long; a browser that stopped answering fails
      // the test instead of holding the run.
      signal,
      headers: { "content-type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (answer.value && answer.value.error) {
      throw new WebDriverError(`${answer.value.error}: ${answer.value.message}`);
    }
    return answer.value;
  }

  // WebKitWebDriver, on a loaded machine, now and then answers a script's evaluation with
  // "Could not parse script result" though the page gave a result (seen in batch.test.mjs);
  // the same evaluation asked again answers. Only an evaluation that may run twice
  // (idempotent: it reads, or does what is done already) is asked again, once.
  async function request(method, path, body, signal, { idempotent = false } = {}) {
    try {
      return await send(method, path, body, signal);
    } catch (error) {
      const unparsed = error instanceof WebDriverError && /Could not parse script result/.test(error.message);
      if (!idempotent || !unparsed || !/\/execute\/(sync|async)$/.test(path)) throw error;
      return send(method, path, body, signal);
    }
  }

  // The driver listens a moment after it starts.
  for (let tries = 0; ; ++tries) {
    try {
      await request("GET", "/status");
      break;
    } catch (error) {
      if (tries > 100 || driver.exitCode !== null) {
        endAll();
        throw new Error(`${binary} did not start: ${error.message}\n${stderr}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  let session;
  try {
    session = await request("POST", "/session", { capabilities: { alwaysMatch: capabilities } });
  } catch (error) {
    endAll();
    throw new Error(`${binary} opened no session: ${error.message}\n${stderr}`);
  }
  const prefix = `/session/${session.sessionId}`;
  return {
    capabilities: session.capabilities,
    // options: {idempotent}, for a script's evaluation that may run twice (see request).
    call: (method, path, body, options) => request(method, prefix + path, body, undefined, options),
    async close() {
      try {
        await request("DELETE", prefix, undefined, AbortSignal.timeout(10000));
      } catch {
        // The browser may have gone already; the driver is ended below either way.
      }
      endAll();
      await exited;
    },
  };
}
