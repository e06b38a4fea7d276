'use strict';
// Reading form fields: only plain text values count; a repeated field (an array) counts as missing.

function field(req, name) {
  const value = req.body?.[name];
  return typeof value === 'string' ? value : undefined;
}

// Test hooks also accept their fields in the query string.
function fieldOrQuery(req, name) {
  const fromBody = field(req, name);
  if (fromBody !== undefined) return fromBody;
  const value = req.query?.[name];
  return typeof value === 'string' ? value : undefined;
}

function has(req, name) {
  return field(req, name) !== undefined;
}

function firstFieldName(req) {
  return req.body && typeof req.body === 'object' ? Object.keys(req.body)[0] : undefined;
}

module.exports = { field, fieldOrQuery, has, firstFieldName };
