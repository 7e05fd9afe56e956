// The entry of the page's worker (bundled apart, and started from a Blob of the engine's
// script and this bundle): answers the page's requests (worker-answers.mjs).
import { openVexmoorEngine } from "./engine-api.mjs";
import { answering } from "./worker-answers.mjs";

const answer = answering(openVexmoorEngine(), (message, transfer) => self.postMessage(message, transfer));
self.onmessage = (event) => answer(event.data);
