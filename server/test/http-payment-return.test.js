'use strict';
// The payment page opened in a system browser: its outcome goes back to a loopback address of the
// player's own machine, and to nothing else.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, verifiedPlayer } = require('./http-support');

test('payment page: return_to on loopback receives the outcome; any other address is ignored', async (t) => {
  const server = await startServer(t);
  const player = await verifiedPlayer(server);
  const cases = [
    ['http://127.0.0.1:45123/0123abcd/', 'url=http://127.0.0.1:45123/0123abcd/sucess"'],
    ['http://localhost:8/x', 'url=http://localhost:8/x/sucess"'],
    ['http://[::1]:9000/', 'url=http://[::1]:9000/sucess"'],
    ['https://127.0.0.1:45123/', 'url=ludopay://sucess"'],
    ['http://evil.example:80/', 'url=ludopay://sucess"'],
    ['http://127.0.0.1.evil.example:80/', 'url=ludopay://sucess"'],
    ['http://127.0.0.1:45123/a?b=1', 'url=ludopay://sucess"'],
    ['javascript:alert(1)//', 'url=ludopay://sucess"'],
  ];
  for (const [returnTo, expected] of cases) {
    const address = `${server.url}/testtxn/${player.numeric_id}?return_to=${encodeURIComponent(returnTo)}`;
    const page = await (await fetch(address)).text();
    const orderId = /name="order_id" value="([0-9a-f]{24})"/.exec(page)[1];
    const res = await fetch(address, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ order_id: orderId, amount: '10', outcome: 'sucess' }).toString(),
    });
    const html = await res.text();
    assert.ok(html.includes(expected), `${returnTo}: ${html}`);
  }
});
