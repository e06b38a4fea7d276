'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, within } = require('./socket-harness');

async function push(server, fields) {
  const res = await fetch(`${server.url}/dev/push`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
  });
  return res.json();
}

test('a dev push reaches the signed-in sessions of that account only, unless it turned notices off', async (t) => {
  const h = await startServer({ dev: true });
  t.after(() => h.close());
  const ravi = await h.player({ autoplay: false });
  const other = await h.player({ autoplay: false });
  const notice = within(ravi.next('push_notification'), 'the notice');
  const sent = await push(h.server, { mobile_no: ravi.user.mobile_no, message: 'Asha wants to join your room', method: 'join', room: '123456', buttons: 'allow,deny' });
  assert.equal(sent.status, 1);
  assert.equal(sent.data.delivered, 1);
  assert.deepEqual(await notice, {
    body: 'Asha wants to join your room',
    display_type: 'notification',
    additional_data: { method: 'join', room: '123456' },
    buttons: [{ id: 'allow', text: 'Allow' }, { id: 'deny', text: 'Deny' }],
  });
  assert.equal(other.count('push_notification'), 0);

  h.ctx.accounts.update(ravi.user.id, { push_status: 0 });
  assert.equal((await push(h.server, { mobile_no: ravi.user.mobile_no, message: 'again' })).data.delivered, 0);
  for (const bad of [{ mobile_no: ravi.user.mobile_no, message: '' }, { mobile_no: ravi.user.mobile_no, message: 'x', buttons: 'a,b,c,d' }]) {
    assert.equal((await push(h.server, bad)).status, 0);
  }
  assert.equal(ravi.count('push_notification'), 1);
});
