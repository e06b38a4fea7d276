'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { createServer } = require('../src/app');

test('app_version answers the current version and contact values', async (t) => {
  const server = await createServer({ port: 0, log: () => {} });
  t.after(() => server.close());
  const res = await fetch(`${server.url}/app_version`);
  const body = await res.json();
  assert.equal(body.status, 1);
  assert.equal(body.data.value, 5);
  assert.equal(body.data.undermaintenance, 'N');
  for (const key of ['apk_link', 'note', 'website_link', 'number', 'email']) assert.equal(typeof body.data[key], 'string');
});
